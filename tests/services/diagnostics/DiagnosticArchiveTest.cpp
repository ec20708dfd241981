/*
 * Saves diagnostic reports as zip files and inspects the result from outside, with the unzip
 * helpers for the content and system calls for mode and inode. The tests cover the layout of the
 * archive, its permissions, the replacement of an older file and the state left behind by a failed
 * save. Two scope guards change settings of the whole process, the umask and the file size limit,
 * and put them back when they end, so a test keeps them in the smallest scope that needs them.
 */
#include "services/diagnostics/DiagnosticArchive.h"

#include "ArchiveReader.h"
#include "kit/TemporaryDirectory.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace hn {
namespace {

QString pathIn(const testkit::TemporaryDirectory& folder, const char* name) {
    return QString::fromStdString((folder.path() / name).string());
}

// Permission bits without the file type. A file that cannot be examined gives 0, which differs
// from the expected 0600 and so fails the test.
mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

// The structure starts zeroed, so a failed call gives inode 0.
ino_t inodeOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_ino;
}

// Everything in the folder besides what the test put there: a work folder left behind.
QStringList leftovers(const testkit::TemporaryDirectory& folder, const QStringList& expected) {
    // Hidden entries are listed as well, since a work folder may have a name that starts with a
    // dot.
    QStringList names = QDir(QString::fromStdString(folder.path().string()))
                            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : expected)
        names.removeAll(name);
    return names;
}

// A missing file gives a marker text instead of empty bytes, so it cannot pass for an empty file.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Sets the process's umask for one scope. umask returns the mask it replaces, which is the one way
// used here to learn the old value.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : m_previous(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

// Makes every write past `bytes` into a regular file fail (EFBIG), even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default SIGXFSZ ends the process. Once it is ignored, the write that crosses the
        // limit returns an error that the code under test can handle.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        // Just the soft limit is lowered. The hard limit stays as it was, so a process without
        // privileges may raise the soft one again in the destructor.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        // The signal's handling comes back after the limit is lifted; in the other order a write
        // in between could end the process.
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_previous{};
    void (*m_signal)(int) = nullptr;
};

// Random characters from '!' to 'z' (33 + 0 to 33 + 89), with a fixed seed so that each run gets
// the same text. With 90 equally likely characters each carries about 6.5 bits, so 200,000 of them
// still need some 160 kB when compressed, far beyond a limit of 4,096 bytes.
QString incompressibleText(int characters) {
    QString text;
    QRandomGenerator random(42);
    for (int i = 0; i < characters; ++i)
        text += QChar(u'!' + static_cast<char16_t>(random.bounded(90)));
    return text;
}

TEST(DiagnosticArchive, HoldsTheFolderWithTheReportAsUtf8) {
    const testkit::TemporaryDirectory folder{"hn-archive"};
    const QString archive = pathIn(folder, "Haulnet-Diagnostics.zip");
    const QString report =
        QString::fromUtf8("Haulnet Mac Launcher diagnostics\nGröße: 5 ✓ 🚚\n\n--- Game ---\n");

    DiagnosticArchive::save(report, archive);

    // The folder has an entry of its own, ahead of the file in it.
    EXPECT_EQ(test::zipEntries(archive), (QStringList{QStringLiteral("Diagnostics/"),
                                                      QStringLiteral("Diagnostics/report.txt")}));
    EXPECT_EQ(test::zipMember(archive, QStringLiteral("Diagnostics/report.txt")), report.toUtf8());
    // Has unzip test the whole archive, checksums included; exit code 0 means it found no error.
    EXPECT_EQ(test::unzip({QStringLiteral("-tq"), archive}).exitCode, 0);
    EXPECT_EQ(leftovers(folder, {QStringLiteral("Haulnet-Diagnostics.zip")}), QStringList());
}

TEST(DiagnosticArchive, IsPrivateWhateverTheUmaskAndReplacesAnOlderFile) {
    const testkit::TemporaryDirectory folder{"hn-archive"};
    const QString archive = pathIn(folder, "report.zip");
    folder.writeFile("report.zip", "an older archive");
    ::chmod(QFile::encodeName(archive).constData(), 0644);
    const ino_t older = inodeOf(archive);
    // Held open, the older file keeps its inode number, which a new file could
    // otherwise be given once the older one is gone.
    QFile held(archive);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));

    // Mask 0 takes no bits away, so a file created with wide permissions would show them. Mask
    // 0277 takes the owner's write bit: a file created as 0600 would end up as 0400, so the mode
    // has to be set apart from the creation.
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(0277)}) {
        const UmaskScope scope(mask);
        DiagnosticArchive::save(QStringLiteral("report"), archive);
        EXPECT_EQ(modeOf(archive), mode_t(0600)) << "umask " << mask;
    }
    // Replaced by a rename, not rewritten in place: a reader never sees half an archive.
    EXPECT_NE(inodeOf(archive), older);
    EXPECT_EQ(test::zipMember(archive, QStringLiteral("Diagnostics/report.txt")), "report");
    EXPECT_EQ(leftovers(folder, {QStringLiteral("report.zip")}), QStringList());
}

TEST(DiagnosticArchive, AFailedSaveLeavesTheDestinationAsItWasAndNoWorkFolder) {
    const testkit::TemporaryDirectory folder{"hn-archive"};
    folder.writeFile("existing.zip", "the archive saved last time");
    folder.writeFile("a folder/inside.txt", "kept");
    const QString large = incompressibleText(200000);
    // The first two fail because of the destination. The third has a good destination and fails
    // while data is being written, which is when a half-written archive could replace the old one.
    const struct {
        const char* name;
        const char* destination;
        QString report;
        rlim_t fileSizeLimit;
    } cases[] = {
        {"destinationIsAFolder", "a folder", QStringLiteral("report"), RLIM_INFINITY},
        {"folderMissing", "missing/report.zip", QStringLiteral("report"), RLIM_INFINITY},
        {"writeFailsHalfway", "existing.zip", large, 4096},
    };
    for (const auto& c : cases) {
        {
            // The limit applies to the whole process, so its scope ends before the checks and
            // whatever they print.
            const FileSizeLimit limit(c.fileSizeLimit);
            EXPECT_THROW(DiagnosticArchive::save(c.report, pathIn(folder, c.destination)),
                         DiagnosticArchiveError)
                << c.name;
        }
        EXPECT_EQ(fileBytes(pathIn(folder, "existing.zip")), "the archive saved last time")
            << c.name;
        EXPECT_EQ(fileBytes(pathIn(folder, "a folder/inside.txt")), "kept") << c.name;
        EXPECT_EQ(leftovers(folder, {QStringLiteral("existing.zip"), QStringLiteral("a folder")}),
                  QStringList())
            << c.name;
    }
}

TEST(DiagnosticArchive, TheErrorSaysWhatFailed) {
    const testkit::TemporaryDirectory folder{"hn-archive"};
    try {
        DiagnosticArchive::save(QStringLiteral("report"), pathIn(folder, "missing/report.zip"));
        FAIL() << "no error";
    } catch (const DiagnosticArchiveError& error) {
        // The message has to carry both the path and the system's reason, so that a user can tell
        // which folder is missing.
        EXPECT_NE(std::string(error.what()).find("missing"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("No such file"), std::string::npos)
            << error.what();
    }
}

} // namespace
} // namespace hn
