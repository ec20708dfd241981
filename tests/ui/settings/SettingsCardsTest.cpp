/*
 * Checks the export and import card and the game profile card over a scripted settings model that
 * records the calls it gets, with real files in a temporary folder. An import goes in two stages:
 * chooseImport() reads and checks a file and raises the confirmation, then apply() writes a
 * backup, imports, and hands on language and favourites. The tests fix that order, the file
 * permissions, the refusals while something is open or busy, and what is left after a failure or a
 * kill. Kill tests run the work in child processes, so the parent's objects keep their state. The
 * last test checks the private folder helper alone.
 */
#include "engine/l10n/L.h"
#include "engine/profile/GameProfile.h"
#include "kit/MemoryLimit.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/core/PrivateFolder.h"
#include "platform/fakes/FakePanels.h"
#include "support/ForkedWork.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/fixtures/settings/ScriptedSettingsModel.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/settings/GameProfileView.h"
#include "ui/viewmodels/settings/SettingsTransferView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hn {
namespace {

const QString ets2 = QStringLiteral("Euro Truck Simulator 2");
const QString ats = QStringLiteral("American Truck Simulator");

QFileDevice::Permissions ownerOnly() {
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

// Qt reports the rights of the current user next to those of the owner. Without the mask, a 0600
// file would also carry ReadUser and WriteUser and would not equal ownerOnly().
QFileDevice::Permissions permissionsOf(const QString& path) {
    return QFileInfo(path).permissions() &
           ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

class SettingsCardsTest : public testing::Test {
protected:
    void SetUp() override {
        test::uiTestApp();
        UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>());
        ASSERT_TRUE(root.isValid());
        settings.dataDirectory = at("data/Haulnet Mac Launcher");
        GameProfile profile;
        settings.record.game = ets2;
        settings.record.profiles = {{ets2, profile}, {ats, profile}};
        // Given as 7 and 3; an export lists them in ascending order, as 3 and 7.
        settings.favoriteIds = {7, 3};
        settings.appLanguage = AppLanguage::german;
    }
    void TearDown() override { UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>()); }

    QString at(const QString& relative) const { return root.filePath(relative); }
    // Replaces what the file held before. It does not make folders, so the parent of `relative`
    // must exist.
    QString write(const QString& relative, const QByteArray& bytes) const {
        QFile file(at(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // A file that can't be opened gives empty bytes, the same as an empty file.
    QByteArray read(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A folder that doesn't exist yet gives an empty list, so tests can ask for backups before one
    // was written.
    QStringList backups() const {
        return QDir(settings.dataDirectory + "/SettingsBackups").entryList(QDir::Files);
    }
    // A valid import file whose profiles name `bottle`, in Hungarian, with favourites 5 and 9.
    QString importFile(const QString& bottle = QString()) const {
        SettingsTransfer record;
        record.language = QStringLiteral("hu");
        record.game = ats;
        GameProfile profile;
        profile.bottle = bottle;
        profile.skipIntro = false;
        // Only the first game names the bottle; the other has a default profile. A missing bottle
        // is therefore reported once.
        record.profiles = {{ets2, profile}, {ats, GameProfile()}};
        record.favorites = {5, 9};
        return write("import.json", SettingsTransferView::exportBytes(record));
    }
    // Edits a copy and applies it whole, so the shell model gets the new state through apply() and
    // not by a change behind its back.
    void setBusy(const std::function<void(ScriptedShellModel::State&)>& edit) {
        ScriptedShellModel::State next = shell.state;
        edit(next);
        shell.apply(next);
    }
    // Opens `path` through the import button and confirms.
    void importAndApply(const QString& path) {
        panels.answer = path;
        transfer.chooseImport();
        // A failed ASSERT leaves just this helper, not the test that called it; the test's own
        // checks still run afterwards.
        ASSERT_TRUE(transfer.showConfirmation());
        transfer.apply();
    }

    QTemporaryDir root;
    ScriptedShellModel shell;
    ScriptedSettingsModel settings;
    FakePanels panels;
    // The two views take references to the shell, settings and panels, so they are declared after
    // them: built last and destroyed first.
    SettingsTransferView transfer{shell, settings, panels};
    GameProfileView profile{shell, settings};
};

TEST_F(SettingsCardsTest, ExportWritesTheSnapshotPrettyPrintedWithSortedKeysAndOwnerOnly) {
    panels.answer = at("out.json");
    transfer.exportSettings();

    EXPECT_EQ(panels.proposedNames, QStringList{"Haulnet-Settings.json"});
    const QByteArray bytes = read(at("out.json"));
    const SettingsTransfer written = SettingsTransfer::decode(bytes);
    EXPECT_EQ(written.language, "de");
    EXPECT_EQ(written.favorites, (QList<qint64>{3, 7}));
    // Encoding the decoded record again has to give the same bytes, so the file has one fixed form
    // and loses nothing on the way.
    EXPECT_EQ(bytes, SettingsTransferView::exportBytes(written));
    // Pretty printing shows as a new line and an indent of four spaces before a top-level key.
    EXPECT_TRUE(bytes.contains("\n    \"favorites\""));
    const QList<QByteArray> keys = {"\"favorites\"", "\"game\"", "\"language\"", "\"profiles\"",
                                    "\"schema\""};
    // Compares where neighbouring keys first appear, so "favorites" must start before "game",
    // "game" before "language", and so on to "schema".
    for (qsizetype i = 1; i < keys.size(); ++i)
        EXPECT_LT(bytes.indexOf(keys[i - 1]), bytes.indexOf(keys[i])) << keys[i].constData();
    EXPECT_EQ(permissionsOf(at("out.json")), ownerOnly());
    EXPECT_EQ(transfer.result()->key(), "transfer.saved");
}

TEST_F(SettingsCardsTest, ExportingTwiceReplacesTheFileAndKeepsItOwnerOnly) {
    write("out.json", "old contents");
    // The old file can be read by the group and by others. The export has to narrow that, not take
    // over the mode of the file it replaces.
    QFile::setPermissions(at("out.json"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadOther | QFileDevice::ReadGroup);
    panels.answer = at("out.json");
    transfer.exportSettings();
    settings.favoriteIds = {11};
    transfer.exportSettings();

    EXPECT_EQ(SettingsTransfer::decode(read(at("out.json"))).favorites, QList<qint64>{11});
    EXPECT_EQ(permissionsOf(at("out.json")), ownerOnly());
    // Nothing but the target is in the folder, so neither export left a temporary file beside it.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList{"out.json"});
}

TEST_F(SettingsCardsTest, AFailedExportLeavesTheExistingFileAsItWas) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"snapshot fails its rules", [this] { settings.record.game = QStringLiteral("Farming"); }},
        {"folder not writable",
         [this] {
             // Root ignores folder modes; a folder that is a file stops anyone.
             panels.answer = at("notafolder/out.json");
             write("notafolder", "x");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from the same file, target and game, because the previous arrange()
        // may have changed them.
        write("out.json", "old contents");
        panels.answer = at("out.json");
        settings.record.game = ets2;
        c.arrange();
        transfer.exportSettings();
        EXPECT_EQ(read(at("out.json")), "old contents");
        ASSERT_TRUE(transfer.result());
        EXPECT_EQ(transfer.result()->key(), "transfer.failed");
    }
}

TEST_F(SettingsCardsTest, CancelledPanelsChangeNothing) {
    // panels.answer is still unset, which stands for a panel the user cancelled.
    transfer.exportSettings();
    transfer.chooseImport();
    EXPECT_FALSE(transfer.result());
    EXPECT_FALSE(transfer.showConfirmation());
    // Not even a snapshot was asked for: the export takes it after the panel has given a path.
    EXPECT_TRUE(settings.calls.isEmpty());
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList{});
}

TEST_F(SettingsCardsTest, ImportReadsAtMostTheBoundAndRefusesAnythingLonger) {
    // The valid record is the base that the loop pads with spaces to an exact size.
    const QByteArray record = read(importFile());
    struct Case {
        qsizetype size;
        bool accepted;
    };
    // The bound itself is still accepted and one byte more is not. The accepted size comes first
    // because a failure's result stays through a later good choice, and the check on `result()`
    // expects none in that round.
    for (const Case& c : {Case{SettingsTransfer::maximumBytes, true},
                          Case{SettingsTransfer::maximumBytes + 1, false},
                          Case{SettingsTransfer::maximumBytes * 4, false}}) {
        SCOPED_TRACE(c.size);
        // JSON allows trailing white space, so the padded record stays valid.
        panels.answer = write("sized.json", record + QByteArray(c.size - record.size(), ' '));
        // Closes the confirmation left by an accepted round; while it is open, chooseImport()
        // would open no panel.
        transfer.cancelImport();
        transfer.chooseImport();
        EXPECT_EQ(transfer.showConfirmation(), c.accepted);
        EXPECT_EQ(transfer.result().has_value(), !c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(transfer.result()->key(), "transfer.failed");
        }
    }
    // A file without end (a device the user picked) is read only up to the
    // bound: the import is refused instead of reading on forever. A read past
    // the bound fails at the memory limit instead of filling the machine.
    panels.answer = QStringLiteral("/dev/zero");
    transfer.cancelImport();
    {
        // 64 shifted left by 20 is 67,108,864 bytes, or 64 MiB. The inner block ends the limit
        // right after the import, so the checks below run without it.
        const testkit::MemoryLimit limit(std::size_t(64) << 20);
        transfer.chooseImport();
    }
    EXPECT_FALSE(transfer.showConfirmation());
    ASSERT_TRUE(transfer.result().has_value());
    EXPECT_EQ(transfer.result()->key(), "transfer.failed");
}

// A FIFO never gets a writer, so reading one would hold the window for ever: it is refused
// unopened (in a child that a bound ends), and a link the user chose still leads to its file.
TEST_F(SettingsCardsTest, ImportReadsOnlyARegularFileAndNeverWaits) {
    const QString fifo = at("settings.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // What the child does to `transfer` and `panels` stays in the child. The outcome is therefore
    // judged inside the function and comes back as the way the work ended, and the parent's card
    // is still untouched for the link below.
    const auto refused = test::runForked(
        [&] {
            panels.answer = fifo;
            transfer.chooseImport();
            return !transfer.showConfirmation() && transfer.result() &&
                   transfer.result()->key() == "transfer.failed";
        },
        10);
    EXPECT_EQ(refused, test::WorkEnd::finished);

    // The link's target is a regular file, so following the link gives an ordinary import.
    ASSERT_TRUE(QFile::link(importFile(), at("linked.json")));
    panels.answer = at("linked.json");
    transfer.chooseImport();
    EXPECT_TRUE(transfer.showConfirmation());
}

// An export ended before its rename leaves its temporary beside the chosen file; the next
// export there removes it.
TEST_F(SettingsCardsTest, TheNextExportRemovesWhatAKilledOneLeft) {
    const QString folder = at("exports");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + "/Haulnet-Settings.json";
    panels.answer = target;
    // The name starts with the target's full name, so a clean-up that matched on that prefix alone
    // would delete it. The list at the end expects it to survive.
    QFile(folder + "/Haulnet-Settings.json.backup").open(QIODevice::WriteOnly); // the user's
    // The first function prepares a run, the second does the work with the kill set for step n,
    // and the third looks at what is left. Here the first and third are empty: leftovers are meant
    // to pile up or be cleared by the exports themselves.
    const int kills = test::killAtEveryStep([] {},
                                            [this](int n) {
                                                test::killAtStep(n);
                                                transfer.exportSettings();
                                                return true;
                                            },
                                            [](int) {});
    // Without a single kill the rest of the test would pass and prove nothing.
    EXPECT_GT(kills, 0);
    std::printf("[ killed ] %d times, once at every step of the export's write\n", kills);
    transfer.exportSettings();
    EXPECT_EQ(transfer.result()->key(), "transfer.saved");
    // Hidden entries are listed too, so a temporary file with a leading dot would be seen.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"Haulnet-Settings.json", "Haulnet-Settings.json.backup"}));
}

// Two exports to one file at once, as two launchers make them: the clean-up of each
// removes only what no running export owns, so both are saved.
TEST_F(SettingsCardsTest, TwoExportsToOneFileAtOnceAreBothSaved) {
    const QString folder = at("exports");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + "/Haulnet-Settings.json";
    panels.answer = target;
    // Two pipes set the order: the child reports on `paused` that it has stopped, and the parent
    // lets it go on through `resume`.
    int paused[2];
    int resume[2];
    ASSERT_EQ(::pipe(paused), 0);
    ASSERT_EQ(::pipe(resume), 0);
    // The first export stops half-way through its write until the second one is done.
    const pid_t first = ::fork();
    // The child gets an alarm of 60 seconds, so it ends by itself if the parent fails an ASSERT
    // and never writes to `resume`.
    if (first == 0) {
        ::alarm(60);
        // Counted through a shared pointer, so copies of the hook share one count and the export
        // stops at its first write step only.
        auto writes = std::make_shared<int>(0);
        // The hook is set after the fork and so acts in the child alone; the parent's export runs
        // without a pause. Returning 0 lets the step go on.
        AtomicFile::setStepHook([&, writes](AtomicFile::Step step, const QString&) {
            char byte = 'p';
            // The step is tested before the counter goes up, so other steps are not counted. The
            // child then sends its byte and blocks in read() until the parent answers; a broken
            // pipe ends it with code 3.
            if (step == AtomicFile::Step::write && ++*writes == 1 &&
                (::write(paused[1], &byte, 1) != 1 || ::read(resume[0], &byte, 1) != 1))
                ::_exit(3);
            return 0;
        });
        // The child leaves through _exit(), so it never runs the fixture's TearDown or deletes the
        // temporary folder that the parent still uses.
        transfer.exportSettings();
        ::_exit(transfer.result() && transfer.result()->key() == "transfer.saved" ? 0 : 1);
    }
    ASSERT_GT(first, 0);
    char byte = 0;
    // Blocks until the child is inside its write. The whole second export therefore runs while the
    // first one's temporary file is in use.
    ASSERT_EQ(::read(paused[0], &byte, 1), 1);
    transfer.exportSettings();
    EXPECT_EQ(transfer.result()->key(), "transfer.saved");
    // Lets the first export finish, now over a file the second has already put in place.
    ASSERT_EQ(::write(resume[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    for (const int fd : {paused[0], paused[1], resume[0], resume[1]})
        ::close(fd);
    // Code 0 means the child saved its file, 1 that its export had another outcome, and 3 that a
    // pipe failed. A child ended by the alarm has not exited normally and fails the first half.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Haulnet-Settings.json"});
}

// An import ended while it writes its backup leaves the backup's temporary; the next
// import removes it, and only it.
TEST_F(SettingsCardsTest, TheNextImportRemovesWhatABackupEndedHalfWayLeft) {
    const QString folder = settings.dataDirectory + "/SettingsBackups";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile(folder + "/notes.json.tmp-abcdef").open(QIODevice::WriteOnly); // not a backup's
    const QString file = importFile();
    int leftovers = 0;
    const int kills =
        test::killAtEveryStep([] {},
                              [&](int n) {
                                  panels.answer = file;
                                  // The file is chosen before the kill is set, so the steps
                                  // counted are those of apply() and not of reading the import.
                                  transfer.chooseImport();
                                  test::killAtStep(n);
                                  transfer.apply();
                                  return true;
                              },
                              [&](int n) {
                                  // At most the one this run left: the run removed those of the
                                  // runs before.
                                  const qsizetype here =
                                      QDir(folder).entryList({"*.json.tmp-*"}, QDir::Files).size();
                                  EXPECT_LE(here, 2) << n; // with the one not a backup's
                                  // The planted notes file always matches the pattern and is taken
                                  // off: two matches add 1 to the leftovers, one match adds 0.
                                  leftovers += int(here) - 1;
                              });
    EXPECT_GT(kills, 0);
    // At least one kill must have left a temporary file, or the clean-up below would have had
    // nothing to remove.
    EXPECT_GT(leftovers, 0);
    std::printf("[ killed ] %d times, once at every step of the import's backup\n", kills);
    // This import runs in the test process with no kill set, so it completes and does the last
    // clean-up.
    importAndApply(file);
    EXPECT_EQ(transfer.result()->key(), "transfer.applied");
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // The planted file is set aside so that every other name can be held to the backup pattern:
    // groups of 8, 4, 4, 4 and 12 upper-case hex digits, then .json. A leftover temporary has a
    // suffix after .json and would not match.
    names.removeAll("notes.json.tmp-abcdef");
    EXPECT_FALSE(names.isEmpty());
    for (const QString& name : names)
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.json$")
                        .match(name)
                        .hasMatch())
            << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + "/notes.json.tmp-abcdef"));
}

TEST_F(SettingsCardsTest, ABadImportFileGivesTheFailureAndNoConfirmation) {
    // No bytes at all, text that is not JSON, an object that holds nothing but a schema number,
    // and JSON whose top level is an array.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("not json"),
                                    QByteArray(R"({"schema":2})"), QByteArray("[1,2]")}) {
        SCOPED_TRACE(bytes.constData());
        panels.answer = write("bad.json", bytes);
        transfer.chooseImport();
        EXPECT_FALSE(transfer.showConfirmation());
        EXPECT_EQ(transfer.result()->key(), "transfer.failed");
    }
    panels.answer = at("missing.json");
    transfer.chooseImport();
    EXPECT_FALSE(transfer.showConfirmation());
    // A refused file never reaches the settings model, not even for a snapshot.
    EXPECT_TRUE(settings.calls.isEmpty());
}

TEST_F(SettingsCardsTest, TheConfirmationListsTheMissingPathsAndTheOutcomeSaysSo) {
    struct Case {
        QString bottle;
        bool missing;
        const char* outcome;
    };
    QDir().mkpath(at("bottle"));
    // The bottle counts as present with an empty cxbottle.conf in it.
    write("bottle/cxbottle.conf", "");
    // A profile without a bottle has nothing that could be missing, so it counts like one whose
    // bottle exists. A missing bottle does not stop the import; it changes the message and the
    // outcome.
    for (const Case& c :
         {Case{QString(), false, "transfer.applied"}, Case{at("bottle"), false, "transfer.applied"},
          Case{at("nowhere"), true, "transfer.applied.missing"}}) {
        SCOPED_TRACE(c.bottle.toStdString());
        panels.answer = importFile(c.bottle);
        transfer.chooseImport();
        ASSERT_TRUE(transfer.showConfirmation());
        // With a missing path the help text is followed by a blank line, the heading and one line
        // for the path, made of the game's name, a colon and the label of what is missing.
        const QString expected = c.missing
                                     ? L("transfer.confirm.help") + "\n\n" + L("transfer.missing") +
                                           "\n" + ets2 + ": " + L("CrossOver-palack")
                                     : L("transfer.confirm.help");
        EXPECT_EQ(transfer.importConfirmationMessage(), expected);
        transfer.apply();
        EXPECT_EQ(transfer.result()->key(), c.outcome);
        EXPECT_FALSE(transfer.showConfirmation());
        // The candidate is used up by apply(), so the next round starts with no question open.
        EXPECT_FALSE(transfer.hasCandidate());
    }
}

TEST_F(SettingsCardsTest, ApplyWritesOneBackupFirstThenImportsThenHandsOnLanguageAndFavorites) {
    QStringList backupsAtImport;
    // The scripted model calls this with the name of the call it is handling. Listing the backups
    // at the moment of importSettings proves that the backup was in place before anything was
    // imported.
    settings.answer = [&](const QString& call) {
        if (call == "importSettings")
            backupsAtImport = backups();
    };
    importAndApply(importFile());

    ASSERT_EQ(backupsAtImport.size(), 1);
    // The list is the same after the import, so no second backup followed.
    EXPECT_EQ(backups(), backupsAtImport);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.json$")
                    .match(backupsAtImport.first())
                    .hasMatch())
        << backupsAtImport.first().toStdString();
    const QString folder = settings.dataDirectory + "/SettingsBackups";
    // The folder has the owner's read, write and execute rights, 0700. The current user's flags
    // are masked out as in permissionsOf().
    EXPECT_EQ(QFileInfo(folder).permissions() &
                  ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              ownerOnly() | QFileDevice::ExeOwner);
    const QString backup = folder + "/" + backupsAtImport.first();
    EXPECT_EQ(permissionsOf(backup), ownerOnly());
    // The backup holds the settings from before the import.
    const SettingsTransfer before = SettingsTransfer::decode(read(backup));
    // German with 3 and 7 is the state from SetUp; the imported file has Hungarian with 5 and 9.
    EXPECT_EQ(before.language, "de");
    EXPECT_EQ(before.favorites, (QList<qint64>{3, 7}));

    // The one snapshot feeds the backup. Language and favourites come after importSettings, so an
    // import that throws leaves both as they were.
    EXPECT_EQ(settings.calls, (QStringList{"settingsSnapshot", "importSettings", "setLanguage",
                                           "replaceFavorites"}));
    EXPECT_EQ(settings.appLanguage, AppLanguage::hungarian);
    EXPECT_EQ(settings.favoriteIds, (QSet<qint64>{5, 9}));

    // A second import adds its own backup and does not replace the first.
    importAndApply(importFile());
    EXPECT_EQ(backups().size(), 2);
}

TEST_F(SettingsCardsTest, AFailedImportKeepsTheBackupAndHandsNothingOn) {
    // Throws from inside importSettings, which is after the backup and before the language is
    // handed on.
    settings.answer = [](const QString& call) {
        if (call == "importSettings")
            throw SettingsTransferError(SettingsTransferErrorKind::userCancelled);
    };
    importAndApply(importFile());

    // The backup stays although the import failed, as it was already written by then.
    EXPECT_EQ(backups().size(), 1);
    EXPECT_EQ(transfer.result()->key(), "transfer.failed");
    EXPECT_EQ(settings.appLanguage, AppLanguage::german);
    EXPECT_EQ(settings.favoriteIds, (QSet<qint64>{3, 7}));
    // A failed apply() drops the candidate, so trying again means choosing the file again.
    EXPECT_FALSE(transfer.hasCandidate());
}

TEST_F(SettingsCardsTest, AFailedBackupImportsNothing) {
    QDir().mkpath(settings.dataDirectory);
    // A plain file takes the name of the backup folder, so the folder can't be made. Unlike a mode
    // without write permission, this also stops root.
    write("data/Haulnet Mac Launcher/SettingsBackups", "a file where the folder goes");
    importAndApply(importFile());

    EXPECT_EQ(transfer.result()->key(), "transfer.failed");
    // Without a backup the import is not started at all, so there is nothing to undo.
    EXPECT_FALSE(settings.calls.contains("importSettings"));
    EXPECT_EQ(settings.appLanguage, AppLanguage::german);
    EXPECT_FALSE(transfer.hasCandidate());
}

TEST_F(SettingsCardsTest, CancellingTheConfirmationWritesNothingAndKeepsTheResult) {
    // A refused file first, so that there is a failure on the card for the later steps to keep or
    // lose.
    panels.answer = write("bad.json", "nope");
    transfer.chooseImport();
    panels.answer = importFile();
    transfer.chooseImport();
    ASSERT_TRUE(transfer.showConfirmation());
    // The good file raises the question but leaves the earlier failure in place; a new result
    // comes only with an outcome.
    EXPECT_EQ(transfer.result()->key(), "transfer.failed");
    transfer.cancelImport();

    EXPECT_FALSE(transfer.hasCandidate());
    EXPECT_EQ(transfer.result()->key(), "transfer.failed");
    // The backup belongs to apply(), so cancelling before it leaves none.
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_FALSE(settings.calls.contains("importSettings"));
}

// A press that reaches the card while its panel runs its modal loop (the
// second click of a double click), or while the confirmation is in front,
// opens no second panel and starts nothing.
TEST_F(SettingsCardsTest, APressWhileAPanelOrTheConfirmationIsOpenOpensNoOtherPanel) {
    struct Case {
        const char* name;
        std::function<void()> press;
    };
    const std::vector<Case> cases = {
        {"export", [this] { transfer.exportSettings(); }},
        {"import", [this] { transfer.chooseImport(); }},
    };
    for (const Case& first : cases) {
        // Covers the four pairs: export or import open, then export or import pressed.
        for (const Case& second : cases) {
            SCOPED_TRACE(std::string(first.name) + " then " + second.name);
            panels.titles.clear();
            // Written anew for each pair, because an export given this same answer overwrites the
            // file.
            panels.answer = importFile();
            panels.whileOpen = [&] {
                panels.whileOpen = nullptr;
                second.press();
            };
            first.press();
            // One title means that the first press opened its panel and the second opened none.
            EXPECT_EQ(panels.titles.size(), 1) << panels.titles.join(", ").toStdString();
            // When the first press was an import, its confirmation is now open and would block the
            // next pair.
            transfer.cancelImport();
        }
    }

    panels.answer = importFile();
    transfer.chooseImport();
    ASSERT_TRUE(transfer.showConfirmation());
    // Forgets the panel that raised the confirmation, so the count covers the two presses below
    // it.
    panels.titles.clear();
    transfer.chooseImport();
    transfer.exportSettings();
    EXPECT_TRUE(panels.titles.isEmpty());
    EXPECT_TRUE(transfer.showConfirmation());
    transfer.cancelImport();
    // Gone with the confirmation, the card takes presses again.
    transfer.exportSettings();
    EXPECT_EQ(panels.titles.size(), 1);
}

// Which card each busy state locks, and that every action checks it again
// when it runs, not only when its button was drawn.
TEST_F(SettingsCardsTest, BusyStatesLockTheCardsAsTheirRulesSay) {
    struct Case {
        const char* name;
        std::function<void(ScriptedShellModel::State&)> busy;
        // Whether the profile card stays usable in this state; the transfer card is locked in
        // every case here.
        bool profileEnabled;
    };
    const std::vector<Case> cases = {
        {"launch", [](auto& s) { s.running = true; }, false},
        {"update session", [](auto& s) { s.updateSessionActive = true; }, false},
        {"version decision", [](auto& s) { s.pendingCompatibility = true; }, false},
        {"setup", [](auto& s) { s.setupActive = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the idle state first: a busy shell would refuse the import that sets up the
        // candidate.
        setBusy([](auto& s) { s = ScriptedShellModel::State(); });
        panels.answer = importFile();
        transfer.chooseImport();
        ASSERT_TRUE(transfer.showConfirmation());
        // Drops the calls and titles of the preparation, so what is counted below happened while
        // busy.
        settings.calls.clear();
        panels.titles.clear();

        setBusy(c.busy);
        EXPECT_TRUE(transfer.busy());
        // Only the setup leaves the profile card enabled; the other three states lock both cards.
        EXPECT_EQ(profile.enabled(), c.profileEnabled);
        // The question was raised while idle, and the shell became busy before the answer, so
        // apply() has to check again.
        transfer.apply();
        EXPECT_TRUE(transfer.hasCandidate()) << "a busy apply keeps the candidate";
        EXPECT_FALSE(transfer.showConfirmation()) << "a busy apply still closes the question";
        transfer.exportSettings();
        transfer.chooseImport();
        EXPECT_TRUE(panels.titles.isEmpty());
        profile.setSkipIntro(false);
        profile.setHideOnLaunch(true);
        // During the setup the two setters get through and leave calls; in the other states they
        // return without touching the model.
        EXPECT_EQ(settings.calls.isEmpty(), !c.profileEnabled)
            << settings.calls.join(",").toStdString();
        // Undoes what the setters may have changed, so the same values would again be a change in
        // another round.
        settings.skip = true;
        settings.hide = false;
        // Removes the candidate that the busy apply() kept.
        transfer.cancelImport();
    }
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(SettingsCardsTest, TheProfileCardStoresEveryChangeInTheCurrentProfile) {
    profile.setDesktopSize("2560x1440");
    // Not one of the offered sizes, so it is ignored and the size stays 2560x1440.
    profile.setDesktopSize("1234x567");
    profile.setSkipIntro(false);
    EXPECT_EQ(settings.size, "2560x1440");
    EXPECT_FALSE(settings.skip);
    EXPECT_EQ(profile.sizes(), GameProfile::sizes());

    settings.calls.clear();
    profile.setHideOnLaunch(true);
    profile.setRestoreOnExit(false);
    // Each change is followed by its own save, after the new value is set; saving first would
    // store the old value in the profile.
    EXPECT_EQ(settings.calls, (QStringList{"setHideOnLaunch", "saveGameProfile", "setRestoreOnExit",
                                           "saveGameProfile"}));
    // A change from elsewhere (the setup, an import) is stored too.
    settings.calls.clear();
    // Goes straight to the settings model and past the card's setter, and still exactly one save
    // follows.
    settings.setHideOnLaunch(false);
    EXPECT_EQ(settings.calls, (QStringList{"setHideOnLaunch", "saveGameProfile"}));
    EXPECT_EQ(profile.gameName(), ets2);
    EXPECT_EQ(GameProfileView::backendCaption(), "D3DMetal + MSync \u2022 DirectX 11");
}

TEST(PrivateFolderTest, EveryFolderMadeOnThePathIsOwnerOnlyAndAnExistingOneIsLeftAlone) {
    QTemporaryDir root;
    const QString made = root.filePath("a/b");
    // The usual mask, which would leave a folder made with default modes open to all.
    const mode_t mask = ::umask(022);
    // The umask belongs to the whole process, so the old one is put back directly after this call.
    PrivateFolder::make(made);
    ::umask(mask);
    // Both the parent made on the way and the folder asked for have to be private.
    for (const QString& folder : {root.filePath("a"), made}) {
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0) << folder.toStdString();
        // 07777 cuts off the file type and keeps the permission, set-id and sticky bits, so 0700
        // also means that none of the special bits is set.
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder.toStdString();
    }
    const QString open = root.filePath("open");
    QDir().mkpath(open);
    // Made with ordinary modes; a second make() on it must not tighten them.
    const auto before = QFileInfo(open).permissions();
    PrivateFolder::make(open);
    EXPECT_EQ(QFileInfo(open).permissions(), before);
}

} // namespace
} // namespace hn
