/*
 * Saves small application bundles with RollbackBackup under a root in a temporary workspace, then
 * looks at what is on disk. The early tests cover a finished backup: its copy, times, modes and
 * note. The middle ones end or fail a save at chosen steps through the step hook of AtomicFile,
 * which holds for the whole process, so it is set in a forked child or reset afterwards. The last
 * ones cover names and the text of the note. An unfinished backup has a hidden name, so comparing
 * all entries with the visible ones shows leftovers.
 */
#include "services/updates/RollbackBackup.h"

#include "BackupFixture.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Bundle.h"
#include "platform/core/PlatformPaths.h"
#include "services/updates/FileTree.h"
#include "services/updates/RollbackBackupError.h"
#include "services/updates/TreeComparison.h"
#include "support/ForkedWork.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace hn {
namespace {

using test::BundleFixture;
using test::permissions;

class RollbackBackupTest : public testing::Test {
protected:
    // The body of a destructor runs before the members are destroyed, so m_workspace still has its
    // path here. Saved copies contain a folder of mode 0555, and an ordinary user can't unlink the
    // entries of such a folder until its mode is changed.
    ~RollbackBackupTest() override {
        FileTree::remove(QFile::encodeName(workspace()).toStdString());
    }

    QString workspace() const { return QString::fromStdString(m_workspace.path().string()); }
    // Below a folder that does not exist yet, so `save` has to make it.
    QString root() const { return workspace() + QStringLiteral("/Support/Backups/org.haulnet"); }
    // Hidden names are left out, so a folder that starts with a dot, as an unfinished backup does,
    // doesn't count here.
    QStringList backupFolders() const {
        return QDir(root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // Hidden also brings in names with a dot, and System brings in broken links and sockets. When
    // this list equals backupFolders(), the root holds neither a partial folder nor a stray file.
    QStringList everything() const {
        return QDir(root()).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    // What the launcher's next start does, in a process of its own.
    void nextStart() const {
        // Removing nothing is fine too, so a count of 0 passes. A failed ASSERT returns from this
        // helper only, and the calling test goes on with its own checks.
        ASSERT_EQ(test::runForked([this] { return RollbackBackup::removePartial(root()) >= 0; }),
                  test::WorkEnd::finished);
    }

private:
    testkit::TemporaryDirectory m_workspace{"hn-backup-root"};
};

TEST_F(RollbackBackupTest, ABackupIsAFaithfulCopyWithARestoreNoteInAPrivateUuidFolder) {
    const BundleFixture bundle;
    const QString copy = RollbackBackup::save(Bundle(bundle.path()), root());

    const QStringList folders = backupFolders();
    ASSERT_EQ(folders.size(), 1);
    const QString folder = root() + QLatin1Char('/') + folders[0];
    // A text that is no UUID parses to the null one. QUuid writes lower case by itself, so the
    // capitals checked next have to be made on purpose.
    EXPECT_FALSE(QUuid::fromString(folders[0]).isNull());
    EXPECT_EQ(folders[0], folders[0].toUpper());
    EXPECT_EQ(copy, folder + QStringLiteral("/Haulnet.app"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"Haulnet.app", "RESTORE.txt"}));
    // The loop below visits org.haulnet, Backups and Support, and stops at the workspace, which
    // was there before the save.
    EXPECT_EQ(permissions(folder), 0700u);
    // Every folder the backup made on the way is private too.
    for (QString made = root(); made != workspace(); made = QFileInfo(made).path())
        EXPECT_EQ(permissions(made), 0700u) << made.toStdString();

    EXPECT_EQ(
        TreeComparison::firstDifference(bundle.stdPath(), QFile::encodeName(copy).toStdString()),
        std::nullopt);
    // These values are written out, so they hold even if the copy and the comparison above were to
    // share a mistake about modes or links.
    EXPECT_EQ(permissions(copy + QStringLiteral("/Contents/Frameworks/Sealed")), 0555u);
    EXPECT_EQ(permissions(copy + QStringLiteral("/Contents/MacOS/HaulnetMacLauncher")), 0755u);
    EXPECT_EQ(QFile::symLinkTarget(copy + QStringLiteral("/Contents/Resources/system")),
              QStringLiteral("/usr/lib"));

    QFile note(folder + QStringLiteral("/RESTORE.txt"));
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(note.readAll());
    // Without the multiline option ^ and $ bind the whole note, not one line of it, so further
    // text before or after these lines fails the match.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Version: 1\\.4\\.4\nBuild: 144\nCreated: "
                                          "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\nQuit the "
                                          "launcher, then copy this app to Applications using "
                                          "Finder\\. No game saves or bottle settings are "
                                          "included\\.\n$"))
            .match(text)
            .hasMatch())
        << text.toStdString();
}

// Every file and folder of the copy has its original's modification time, as a copy made
// with the file manager would; each original gets a time of its own first, to the nanosecond.
TEST_F(RollbackBackupTest, TheCopyKeepsTheModificationTimesOfFilesAndFolders) {
    const BundleFixture bundle;
    std::vector<std::string> entries; // files first, then folders from the deepest up
    std::vector<std::string> folders;
    // A folder is pushed after the walk inside it returns, which puts the deepest first. Links are
    // neither kind and are left out. Each path starts with a slash, so it can be appended to the
    // path of the bundle or of the copy as it is.
    const std::function<void(const std::string&)> walk = [&](const std::string& relative) {
        for (const FileTree::Entry& entry : FileTree::list(bundle.stdPath() + relative)) {
            const std::string path = relative + "/" + entry.name;
            if (S_ISDIR(entry.status.st_mode)) {
                walk(path);
                folders.push_back(path);
            } else if (S_ISREG(entry.status.st_mode)) {
                entries.push_back(path);
            }
        }
    };
    walk("");
    entries.insert(entries.end(), folders.begin(), folders.end());
    entries.push_back(""); // the bundle itself
    // Guards against a walk that found next to nothing, with which the loops below would pass
    // without proving much.
    ASSERT_GE(folders.size(), 5u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Times are a day and a microsecond apart: i = 0 gives 1000000000 s and 7 ns, i = 3 gives
        // 1000259200 s and 3007 ns. The odd 7 ns would be lost by a copy that keeps microseconds
        // only.
        const timespec when = {1000000000 + time_t(i) * 86400, long(i) * 1000 + 7};
        const timespec times[2] = {when, when};
        ASSERT_EQ(::utimensat(AT_FDCWD, (bundle.stdPath() + entries[i]).c_str(), times,
                              AT_SYMLINK_NOFOLLOW),
                  0)
            << entries[i];
    }

    const std::string copy =
        QFile::encodeName(RollbackBackup::save(Bundle(bundle.path()), root())).toStdString();
    for (const std::string& entry : entries) {
        SCOPED_TRACE(entry.empty() ? std::string("the bundle") : entry);
        // The original is read back instead of comparing with the time set above, so both sides
        // are values the file system has really stored.
        const struct stat original = FileTree::status(bundle.stdPath() + entry);
        const struct stat copied = FileTree::status(copy + entry);
        EXPECT_EQ(copied.st_mtim.tv_sec, original.st_mtim.tv_sec);
        EXPECT_EQ(copied.st_mtim.tv_nsec, original.st_mtim.tv_nsec);
    }
}

// `save` makes a new folder on every call, even for an unchanged bundle. Looking for an equal
// earlier backup is the work of `findEqual`.
TEST_F(RollbackBackupTest, TwoBackupsAreTwoSiblingFoldersEachWithItsCopyAndNote) {
    const BundleFixture bundle;
    const QString first = RollbackBackup::save(Bundle(bundle.path()), root());
    const QString second = RollbackBackup::save(Bundle(bundle.path()), root());
    EXPECT_NE(QFileInfo(first).path(), QFileInfo(second).path());
    EXPECT_EQ(backupFolders().size(), 2);
    for (const QString& copy : {first, second}) {
        EXPECT_TRUE(QFileInfo(copy + QStringLiteral("/Contents/Info.plist")).isFile());
        EXPECT_TRUE(QFileInfo(QFileInfo(copy).path() + QStringLiteral("/RESTORE.txt")).isFile());
    }
}

TEST_F(RollbackBackupTest, AFolderThatIsNotAnAppIsRefusedBeforeAnythingIsMade) {
    // Only the folder's ending differs from the fixture of the other tests, so the refusal comes
    // from the name.
    const BundleFixture bundle(QStringLiteral("Haulnet.bundle"));
    try {
        RollbackBackup::save(Bundle(bundle.path()), root());
        ADD_FAILURE() << "saved a folder that is not an application";
    } catch (const RollbackBackupError& error) {
        EXPECT_EQ(error.kind(), RollbackBackupError::Kind::corruptFile);
    }
    // Support is the topmost folder a save would make, so its absence shows that nothing below it
    // was made either.
    EXPECT_FALSE(QFileInfo::exists(workspace() + QStringLiteral("/Support")));
}

TEST_F(RollbackBackupTest, AFailedCopyLeavesNoBackupFolderButKeepsTheRoot) {
    const BundleFixture bundle;
    // A socket is nothing a copy can reproduce.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(bundle.file(QStringLiteral("Contents/s")));
    // The length must be strictly smaller than the field: the address was zeroed, and the byte
    // left over ends the path.
    ASSERT_LT(socketPath.size(), qsizetype(sizeof(address.sun_path)));
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    // Binding makes the socket's entry in the bundle. Closing the descriptor doesn't remove it, so
    // the copy still meets it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);

    try {
        RollbackBackup::save(Bundle(bundle.path()), root());
        ADD_FAILURE() << "copied a socket";
    } catch (const RollbackBackupError& error) {
        EXPECT_EQ(error.kind(), RollbackBackupError::Kind::fileSystem);
        // The message has to name the entry that stopped the copy, or a user couldn't tell which
        // file to look at.
        EXPECT_NE(std::string(error.what()).find("Contents/s"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(QFileInfo(root()).isDir());
    EXPECT_EQ(backupFolders(), QStringList());
}

// The note is written last, once the copy passed its check, so only a backup whose note is a
// file stands for a new one; a folder or a link of that name is no sign of a finished backup.
TEST_F(RollbackBackupTest, AnEarlierBackupStandsForANewOneOnlyWithItsNoteAsAFile) {
    const BundleFixture bundle;
    struct Case {
        const char* name;
        std::function<void(const QString& note)> change;
        bool found;
    };
    // Each change starts from a finished backup, and only the first case leaves it as it was.
    const Case cases[] = {
        {"its note", [](const QString&) {}, true},
        {"no note", [](const QString& note) { QFile::remove(note); }, false},
        {"a folder for its note",
         [](const QString& note) {
             QFile::remove(note);
             QDir().mkdir(note);
         },
         false},
        {"a link to a file for its note",
         [](const QString& note) {
             // The link is relative to its own folder and leads to the real note, so a check that
             // follows links would see a file here. The entry itself has to be looked at.
             QFile::rename(note, note + QStringLiteral(".real"));
             QFile::link(QStringLiteral("RESTORE.txt.real"), note);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the good backup of the first case would still be there and be found in the
        // later ones.
        FileTree::remove(QFile::encodeName(root()).toStdString());
        const QString copy = RollbackBackup::save(Bundle(bundle.path()), root());
        c.change(QFileInfo(copy).path() + QStringLiteral("/RESTORE.txt"));
        const std::optional<QString> earlier =
            RollbackBackup::findEqual(Bundle(bundle.path()), root());
        EXPECT_EQ(earlier.has_value(), c.found);
        if (earlier) {
            EXPECT_EQ(*earlier, copy);
        }
    }
}

// A backup ended at any step of writing its note (after the whole copy) leaves nothing that
// looks like a backup, and the next start removes what it left.
TEST_F(RollbackBackupTest, ABackupEndedHalfWayNeverLooksFinishedAndGoesAtTheNextStart) {
    const BundleFixture bundle;
    // Nothing is prepared between runs, so each starts from what the last one left after its
    // clean-up. If the note took 3 steps, runs 1 to 3 would be killed, run 4 would finish, and the
    // result would be 3.
    const int kills = test::killAtEveryStep(
        [] {},
        [&](int n) {
            // Set inside the child, so the hook dies with it and the test's own process keeps
            // writing normally.
            test::killAtStep(n);
            RollbackBackup::save(Bundle(bundle.path()), root());
            return true;
        },
        [&](int n) {
            SCOPED_TRACE(n);
            // A visible name promises a finished backup, so it must have its note even right after
            // a kill, before any clean-up.
            for (const QString& name : backupFolders())
                EXPECT_TRUE(QFileInfo(root() + "/" + name + "/RESTORE.txt").isFile())
                    << name.toStdString();
            nextStart();
            EXPECT_EQ(everything(), backupFolders());
        });
    // Fails for 0, when no step was reached, and for -1, when a run failed or the bound was met.
    EXPECT_GT(kills, 0);
    // Only the last run, which wasn't killed, may leave a backup. A second folder would mean that
    // a killed run had already taken its final name.
    EXPECT_EQ(backupFolders().size(), 1);
    std::printf("[ killed ] %d times, once at every step of the backup's note\n", kills);
}

// A backup ended after its note, before it took its name, is whole but not finished: it
// is never found as an earlier one, and a session makes its own, which the next start keeps.
TEST_F(RollbackBackupTest, ABackupEndedBeforeItsNameNeverStandsForOne) {
    const BundleFixture bundle;
    int kills = 0;
    for (int n = 1;; ++n) {
        // The session's backup from the round before is finished and equal, so `findEqual` would
        // give it back if it stayed.
        FileTree::remove(QFile::encodeName(root()).toStdString());
        const auto end = test::runForked([&] {
            test::killAtStep(n);
            RollbackBackup::save(Bundle(bundle.path()), root());
            return true;
        });
        // Once n is larger than the number of steps, the child is no longer killed, and that ends
        // the loop.
        if (end != test::WorkEnd::killed)
            break;
        ++kills;
        SCOPED_TRACE(n);
        EXPECT_EQ(RollbackBackup::findEqual(Bundle(bundle.path()), root()), std::nullopt);
        // Runs in the test's own process, where no kill is set, while the killed run's partial
        // folder is still under the root.
        const QString session = RollbackBackup::forSession(Bundle(bundle.path()), root());
        EXPECT_FALSE(session.contains(QStringLiteral(".partial"))) << session.toStdString();
        // Comes after the session's backup on purpose: the clean-up has to tell that finished
        // folder from the partial one beside it.
        nextStart();
        EXPECT_TRUE(QFileInfo(session).isDir()) << session.toStdString();
        EXPECT_EQ(everything(), backupFolders());
    }
    EXPECT_GT(kills, 0);
    std::printf("[ killed ] %d times, once at every step of the backup's note\n", kills);
}

// A backup that fails on its way leaves nothing under the root: its partial folder goes.
TEST_F(RollbackBackupTest, AFailedNoteLeavesNoPartialFolder) {
    const BundleFixture bundle;
    // A value other than 0 makes the step fail with that errno. The rename of the note comes after
    // the copy, so the whole bundle is already in the partial folder when the save fails.
    AtomicFile::setStepHook([](AtomicFile::Step step, const QString&) {
        return step == AtomicFile::Step::rename ? ENOSPC : 0;
    });
    EXPECT_THROW(RollbackBackup::save(Bundle(bundle.path()), root()), RollbackBackupError);
    // The hook would otherwise stay for the tests that follow in this process. EXPECT_THROW
    // doesn't leave the test when it fails, so this line is still reached.
    AtomicFile::setStepHook(nullptr);
    EXPECT_TRUE(QFileInfo(root()).isDir());
    EXPECT_EQ(everything(), QStringList());
}

// The start's clean-up runs beside the updater: one that comes while a backup is made removes
// what an earlier run left half-way, passes over the partial folder of the backup being made,
// and says how many it removed; the backup is finished.
TEST_F(RollbackBackupTest, ACleanUpDuringABackupPassesOverItsPartialFolder) {
    EXPECT_EQ(RollbackBackup::removePartial(root()), 0) << "no backups folder yet";
    const BundleFixture bundle;
    const QString left = root() + "/.0D3B0E9C-6C1F-4E53-9A59-2B1C5E7D8F10.partial";
    ASSERT_TRUE(QDir().mkpath(left + "/Haulnet.app/Contents"));
    // No clean-up gives back -1, so the check below also fails when the hook never meets a create
    // step.
    int removed = -1;
    // The clean-up runs in the middle of `save`, as the note is about to be created and the copy
    // is in place. Returning 0 lets the write go on.
    AtomicFile::setStepHook([&](AtomicFile::Step step, const QString&) {
        if (step == AtomicFile::Step::create)
            removed = RollbackBackup::removePartial(root());
        return 0;
    });
    QString copy;
    EXPECT_NO_THROW(copy = RollbackBackup::save(Bundle(bundle.path()), root()));
    AtomicFile::setStepHook(nullptr);
    // Only the folder left from before is counted. A result of 2 would mean that the backup being
    // made was taken away as well.
    EXPECT_EQ(removed, 1);
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo(QFileInfo(copy).path() + "/RESTORE.txt").isFile());
    EXPECT_FALSE(
        TreeComparison::firstDifference(bundle.stdPath(), QFile::encodeName(copy).toStdString()));
    EXPECT_EQ(everything(), backupFolders());
}

// Only this user's folders of the partial name go: a link of that name and what it leads
// to stay, and so do other hidden folders and finished backups.
TEST_F(RollbackBackupTest, TheNextStartRemovesOnlyPartialBackupFolders) {
    const BundleFixture bundle;
    const QString finished = RollbackBackup::save(Bundle(bundle.path()), root());
    const QString uuid = "0D3B0E9C-6C1F-4E53-9A59-2B1C5E7D8F10";
    const QString partial = root() + "/." + uuid + ".partial";
    // Holds a folder of mode 0555, as the copy of a real bundle does, so the clean-up meets the
    // modes it will find in use.
    ASSERT_TRUE(QDir().mkpath(partial + "/Haulnet.app/Contents/Sealed"));
    ASSERT_EQ(
        ::chmod(QFile::encodeName(partial + "/Haulnet.app/Contents/Sealed").constData(), 0555), 0);
    const QString outside = workspace() + "/outside";
    ASSERT_TRUE(QDir().mkpath(outside));
    QFile(outside + "/keep").open(QIODevice::WriteOnly);
    // The name fits the partial pattern in full, so only the entry's being a link can save it and
    // the folder outside.
    ASSERT_TRUE(QFile::link(outside, root() + "/.1D3B0E9C-6C1F-4E53-9A59-2B1C5E7D8F10.partial"));
    // Has the dot and the ending but no UUID between them, so the name doesn't fit.
    ASSERT_TRUE(QDir().mkpath(root() + "/.not-a-backup.partial"));

    nextStart();

    EXPECT_FALSE(QFileInfo::exists(partial));
    EXPECT_TRUE(QFileInfo(finished).isDir());
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep"));
    // The visible folders and the two hidden names together are all that may be left. Sorting puts
    // them in the name order that `everything` uses.
    QStringList expected = backupFolders();
    expected << ".1D3B0E9C-6C1F-4E53-9A59-2B1C5E7D8F10.partial"
             << ".not-a-backup.partial";
    expected.sort();
    EXPECT_EQ(everything(), expected);
}

TEST_F(RollbackBackupTest, APreviewBuildIsCopiedUnderThePreviewName) {
    struct Case {
        const char* identifier;
        const char* copyName;
    };
    // The ending .preview in lower case selects the preview name. A capital P, or the word in the
    // middle of the identifier, gives the plain one.
    const Case cases[] = {
        {"org.haulnet.launcher.preview", "Haulnet Launcher Preview.app"},
        {"org.haulnet.launcher", "Haulnet.app"},
        {"org.haulnet.launcher.Preview", "Haulnet.app"},
        {"org.haulnet.preview.launcher", "Haulnet.app"},
        {"", "Haulnet.app"},
    };
    for (const Case& c : cases) {
        // The folder is called Haulnet.app in every case, so the name can only come from the
        // identifier.
        const BundleFixture bundle(QStringLiteral("Haulnet.app"),
                                   QString::fromLatin1(c.identifier));
        EXPECT_EQ(RollbackBackup::copyName(Bundle(bundle.path())), QString::fromLatin1(c.copyName))
            << c.identifier;
    }
}

TEST_F(RollbackBackupTest, TheBackupsFolderIsNamedAfterTheBundleIdentifierOrUnknown) {
    PlatformPaths paths;
    paths.applicationSupport = QStringLiteral("/home/alice/.local/share");
    const BundleFixture named;
    // An empty identifier can't name a folder, so the path ends in "unknown" instead.
    const BundleFixture anonymous(QStringLiteral("Haulnet.app"), QString());
    EXPECT_EQ(RollbackBackup::directory(paths, Bundle(named.path())),
              QStringLiteral(
                  "/home/alice/.local/share/Haulnet Mac Launcher/Backups/org.haulnet.launcher"));
    EXPECT_EQ(RollbackBackup::directory(paths, Bundle(anonymous.path())),
              QStringLiteral("/home/alice/.local/share/Haulnet Mac Launcher/Backups/unknown"));
    // `directory` only puts the path together; making the folders is left to `save`.
    EXPECT_FALSE(QFileInfo::exists(RollbackBackup::directory(paths, Bundle(named.path()))));
}

TEST_F(RollbackBackupTest, TheRestoreNoteNamesAMissingVersionOrBuildWithAQuestionMark) {
    const QDateTime created(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    const QString sentence = QStringLiteral(
        "Quit the launcher, then copy this app to Applications using Finder. No game saves or "
        "bottle settings are included.\n");
    // The property list has no build here and no version in the second call. Each missing value
    // becomes a question mark on its own line, and the other is still written.
    EXPECT_EQ(RollbackBackup::restoreNote({{"CFBundleShortVersionString", "1.5"}}, created),
              (QStringLiteral("Version: 1.5\nBuild: ?\nCreated: 2026-03-04T05:06:07Z\n") + sentence)
                  .toUtf8());
    // The same instant in the machine's own zone must give the same UTC text, 05:06:07Z, wherever
    // the test runs. The build is a number here, not a text, and still reads 12.
    EXPECT_EQ(RollbackBackup::restoreNote({{"CFBundleVersion", 12}}, created.toLocalTime()),
              (QStringLiteral("Version: ?\nBuild: 12\nCreated: 2026-03-04T05:06:07Z\n") + sentence)
                  .toUtf8());
}

TEST_F(RollbackBackupTest, ABundleWithoutABuildNumberGetsAQuestionMarkInItsNote) {
    const BundleFixture bundle(QStringLiteral("Haulnet.app"), QStringLiteral("org.haulnet"), false);
    const QString copy = RollbackBackup::save(Bundle(bundle.path()), root());
    QFile note(QFileInfo(copy).path() + QStringLiteral("/RESTORE.txt"));
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    // The build is on the second line, index 1. `value` gives an empty array for a note that is
    // too short, so the check fails without reading past the end.
    EXPECT_EQ(note.readAll().split('\n').value(1), QByteArray("Build: ?"));
}

} // namespace
} // namespace hn
