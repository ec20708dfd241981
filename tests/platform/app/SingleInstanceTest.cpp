#include "platform/app/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace hn {
namespace {

// Only a failing hand-over waits this long.
constexpr int kFailureWaitMilliseconds = 20000;

class SingleInstanceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "single-instance-tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }

    // A name of this test's own, so no other run or user meets it.
    QString name(const QString& base = QStringLiteral("launcher.instance")) const {
        return folder.filePath(base);
    }

    QTemporaryDir folder;
};

TEST_F(SingleInstanceTest, EveryLaterStartHandsOverToTheFirstAndAsksForItsWindow) {
    SingleInstance first(name());
    ASSERT_EQ(first.claim(), SingleInstance::Role::first);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        SingleInstance later(name());
        EXPECT_EQ(later.claim(), SingleInstance::Role::handedOver);
        ASSERT_TRUE(shown.count() == start || shown.wait(kFailureWaitMilliseconds));
        EXPECT_EQ(shown.count(), start);
    }
}

TEST_F(SingleInstanceTest, AnotherBundleOrTestRunHasASocketOfItsOwn) {
    SingleInstance first(name(QStringLiteral("one")));
    ASSERT_EQ(first.claim(), SingleInstance::Role::first);
    SingleInstance other(name(QStringLiteral("two")));
    EXPECT_EQ(other.claim(), SingleInstance::Role::first);

    const QString program = SingleInstance::serverName(QStringLiteral("app.haulnet.maclauncher"));
    EXPECT_NE(program, SingleInstance::serverName(QStringLiteral("app.haulnet.maclauncher.beta")));
    EXPECT_TRUE(program.contains(QStringLiteral("app.haulnet.maclauncher")))
        << program.toStdString();
    EXPECT_FALSE(SingleInstance::serverName({}).endsWith(QStringLiteral("/.instance")));
    // Beside the user's other runtime files, which only the user can reach.
    EXPECT_TRUE(QFileInfo(program).isAbsolute()) << program.toStdString();
    EXPECT_NE(QFileInfo(program).path(), QDir::tempPath()) << program.toStdString();
}

TEST_F(SingleInstanceTest, ASocketLeftByAStartThatEndedIsTakenOver) {
    // What a crashed start leaves: a bound socket file that nobody listens on.
    const QByteArray path = QFile::encodeName(name());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(name()));

    SingleInstance next(name());
    ASSERT_EQ(next.claim(), SingleInstance::Role::first);
    QSignalSpy shown(&next, &SingleInstance::showRequested);
    SingleInstance later(name());
    EXPECT_EQ(later.claim(), SingleInstance::Role::handedOver);
    EXPECT_TRUE(shown.count() == 1 || shown.wait(kFailureWaitMilliseconds));
}

} // namespace
} // namespace hn
