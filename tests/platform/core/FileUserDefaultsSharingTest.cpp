#include "platform/core/FileUserDefaults.h"
#include "support/ForkedWork.h"

#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/prctl.h>

namespace hn {
namespace {

// Only a hang waits this long: a sanitizer build on two busy cores takes tens of seconds
// over the work that takes one here.
constexpr unsigned hangBound = 600;

// Two stores of one file, as two programs (the launcher and a "defaults write", or two
// launchers) have them: each writes only what it changed, over what the file holds then.
TEST(FileUserDefaultsSharing, AWriteKeepsWhatAnotherStoreWroteSinceAndRemovesOnlyItsOwn) {
    QTemporaryDir root;
    const QString path = root.filePath("defaults.json");
    FileUserDefaults(path).setValues({{"shared", 1}, {"language", QStringLiteral("en")}});
    FileUserDefaults launcher(path);
    FileUserDefaults other(path);

    other.setValue("frame", QStringLiteral("0 0 800 600"));
    launcher.setValue("language", QStringLiteral("de"));
    other.setValue("late", true);
    launcher.remove("shared");

    const QVariantMap expected{{"language", QStringLiteral("de")},
                               {"frame", QStringLiteral("0 0 800 600")},
                               {"late", true}};
    EXPECT_EQ(FileUserDefaults(path).snapshot(), expected);
    // The writer reads back what the file held when it wrote.
    EXPECT_EQ(launcher.snapshot(), expected);
    // A key removed here stays removed when the other store writes again.
    other.setValue("after", 2);
    EXPECT_FALSE(FileUserDefaults(path).contains("shared"));
}

// Two processes writing keys of their own at the same time, one write per key: no write
// is lost.
TEST(FileUserDefaultsSharing, TwoProcessesWritingAtOnceLoseNoKey) {
    QTemporaryDir root;
    const QString path = root.filePath("defaults.json");
    constexpr int keysEach = 150;
    const auto writer = [&path](char name) {
        return [&path, name] {
            FileUserDefaults store(path);
            for (int i = 0; i < keysEach; ++i)
                store.setValue(QStringLiteral("%1.%2").arg(name).arg(i), i);
            return true;
        };
    };
    const pid_t first = ::fork();
    if (first == 0) {
        ::alarm(hangBound);
        ::_exit(writer('a')() ? 0 : 1);
    }
    const test::WorkEnd second = test::runForked(writer('b'), hangBound);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(second, test::WorkEnd::finished);

    const QVariantMap stored = FileUserDefaults(path).snapshot();
    int missing = 0;
    for (char name : {'a', 'b'})
        for (int i = 0; i < keysEach; ++i)
            missing +=
                stored.value(QStringLiteral("%1.%2").arg(name).arg(i)) != QVariant(qint64(i));
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(stored.size(), 2 * keysEach);
}

// Another program replacing the file (a new one renamed over it) while the store is read:
// the store always finds the file, old or new, and never starts empty.
TEST(FileUserDefaultsSharing, ALoadWhileAnotherProgramReplacesTheFileAlwaysFindsIt) {
    QTemporaryDir root;
    const QString path = root.filePath("defaults.json");
    const QByteArray bytes = FileUserDefaults::encode({{"kept", true}});
    FileUserDefaults(path).setValue("kept", true);
    const pid_t replacer = ::fork();
    if (replacer == 0) {
        // It runs until this test kills it; should the test itself die first, so does it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::alarm(hangBound);
        const QByteArray target = QFile::encodeName(path);
        const QByteArray next = QFile::encodeName(root.filePath("next.json"));
        for (;;) {
            QFile file(QString::fromLocal8Bit(next));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                ::_exit(1);
            file.close();
            if (::rename(next.constData(), target.constData()) != 0)
                ::_exit(1);
        }
    }
    int empty = 0;
    for (int i = 0; i < 2000; ++i)
        empty += FileUserDefaults(path).contains("kept") ? 0 : 1;
    ::kill(replacer, SIGKILL);
    int status = 0;
    ::waitpid(replacer, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(empty, 0);
}

} // namespace
} // namespace hn
