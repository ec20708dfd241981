#include "platform/core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What this program asked to be flushed, while a test records it: "rename" when a write
// renames its file, and "folder <path>" for each folder flushed.
std::mutex& eventsMutex() {
    static std::mutex mutex;
    return mutex;
}
bool recording = false;
QStringList& events() {
    static QStringList list;
    return list;
}
void record(const QString& event) {
    const std::lock_guard lock(eventsMutex());
    if (recording)
        events() << event;
}

} // namespace

// A flush of this program's files goes through here on its way to the system's, so that a
// test sees which folder a write flushed: nothing else shows it before a power loss would.
extern "C" int fsync(int fd) {
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
        record(QStringLiteral("folder ") +
               QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget());
    return real(fd);
}

namespace hn {
namespace {

// The rename that replaces the file is itself kept only once its folder is flushed; the
// folder is flushed after the rename, not before it, and it is the folder, not the file.
TEST(AtomicFile, AWriteFlushesItsFolderAfterTheRename) {
    QTemporaryDir dir;
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QString path = folder + QStringLiteral("/settings.json");
    AtomicFile::setStepHook([](AtomicFile::Step step, const QString&) {
        if (step == AtomicFile::Step::rename)
            record(QStringLiteral("rename"));
        return 0;
    });
    {
        const std::lock_guard lock(eventsMutex());
        recording = true;
        events().clear();
    }
    AtomicFile::write(path, "{}", 0600);
    AtomicFile::setStepHook(nullptr);
    QStringList seen;
    {
        const std::lock_guard lock(eventsMutex());
        recording = false;
        seen = events();
    }
    EXPECT_EQ(seen, (QStringList{"rename", "folder " + folder}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "{}");
}

// A clean-up run while a write is under way (another program's, or another export to the
// same file) passes over the write's temporary, and takes what a write ended before left.
TEST(AtomicFile, ACleanUpPassesOverTheTemporaryOfARunningWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    QFile(path + QStringLiteral(".tmp-Ab12Cd")).open(QIODevice::WriteOnly); // an ended write's
    int removed = -1;
    AtomicFile::setStepHook([&removed, &path](AtomicFile::Step step, const QString&) {
        if (step == AtomicFile::Step::write && removed < 0)
            removed = AtomicFile::removeLeftovers(path);
        return 0;
    });
    EXPECT_NO_THROW(AtomicFile::write(path, "{}", 0600));
    AtomicFile::setStepHook(nullptr);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"});
}

} // namespace
} // namespace hn
