#include "platform/app/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace hn {
namespace {

using Role = SingleInstance::Role;

// Only a failing case waits this long.
constexpr int kFailureWaitMilliseconds = 20000;

// Runs this thread's events until `done` holds; false when it never did.
bool pumpUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > kFailureWaitMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// A later start of the program: another process in life, another thread here, since
// the running start answers from this thread's events.
Role laterStart(const QString& name) {
    std::atomic<bool> done{false};
    Role role = Role::first;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        SingleInstance later(name);
        role = later.claim();
        done = true;
    }));
    thread->start();
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
    thread->wait();
    return role;
}

// What `work` writes to the launcher's log.
QStringList warningsOf(const std::function<void()>& work) {
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler kept = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    work();
    qInstallMessageHandler(kept);
    return warnings;
}

sockaddr_un addressOf(const QString& name) {
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(static_cast<size_t>(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return address;
}

// A client of the socket that is not the program: it sends what a test says, or nothing.
class RawClient {
public:
    explicit RawClient(const QString& name) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        const sockaddr_un address = addressOf(name);
        EXPECT_EQ(::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0)
            << std::strerror(errno);
    }
    ~RawClient() { ::close(m_fd); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    void send(const QByteArray& bytes) {
        EXPECT_EQ(::send(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL),
                  bytes.size());
    }

    // What the server sent before it closed the connection; nothing while it is open.
    std::optional<QByteArray> closedAfter() {
        for (;;) {
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 0) != 1)
                return std::nullopt;
            char buffer[64];
            const ssize_t count = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (count > 0) {
                m_received.append(buffer, count);
                continue;
            }
            if (count == 0 || errno == ECONNRESET)
                return m_received;
            return std::nullopt;
        }
    }

    std::optional<QByteArray> waitUntilClosed() {
        std::optional<QByteArray> received;
        pumpUntil([&] { return (received = closedAfter()).has_value(); });
        return received;
    }

private:
    int m_fd;
    QByteArray m_received;
};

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
    ASSERT_EQ(first.claim(), Role::first);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        EXPECT_EQ(laterStart(name()), Role::handedOver);
        EXPECT_EQ(shown.count(), start);
    }
}

TEST_F(SingleInstanceTest, TheSocketIsTheUsersAlone) {
    SingleInstance first(name());
    ASSERT_EQ(first.claim(), Role::first);
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(name()).constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & (S_IRWXG | S_IRWXO), 0u) << std::oct << status.st_mode;
}

TEST_F(SingleInstanceTest, AnotherBundleOrTestRunHasASocketOfItsOwn) {
    SingleInstance first(name(QStringLiteral("one")));
    ASSERT_EQ(first.claim(), Role::first);
    SingleInstance other(name(QStringLiteral("two")));
    EXPECT_EQ(other.claim(), Role::first);

    const QString program = SingleInstance::serverName(QStringLiteral("app.haulnet.maclauncher"));
    EXPECT_NE(program, SingleInstance::serverName(QStringLiteral("app.haulnet.maclauncher.beta")));
    EXPECT_TRUE(program.contains(QStringLiteral("app.haulnet.maclauncher")))
        << program.toStdString();
    EXPECT_FALSE(SingleInstance::serverName({}).endsWith(QStringLiteral("/.instance")));
    // Beside the user's other runtime files, which only the user can reach.
    EXPECT_EQ(QFileInfo(program).path(), qEnvironmentVariable("XDG_RUNTIME_DIR"))
        << program.toStdString();
}

// Anywhere but the session's own runtime folder another account could listen first and take
// the hand-over, so the program never starts: there, every start runs alone.
TEST_F(SingleInstanceTest, WithoutAPrivateRuntimeFolderEveryStartRunsAlone) {
    const QByteArray kept = qgetenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(QDir().mkpath(name(QStringLiteral("shared"))));
    ASSERT_TRUE(QFile::setPermissions(name(QStringLiteral("shared")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther));
    // A private folder, named relative to the working folder: still not the session's.
    ASSERT_TRUE(QDir().mkpath(name(QStringLiteral("private"))));
    ASSERT_TRUE(QFile::setPermissions(name(QStringLiteral("private")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QDir().mkpath(name(QStringLiteral("group"))));
    ASSERT_TRUE(QFile::setPermissions(name(QStringLiteral("group")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup));
    ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(kept), name(QStringLiteral("link"))));
    struct Case {
        const char* name;
        std::optional<QString> folder;
    };
    const Case cases[] = {
        {"unset", std::nullopt},
        {"empty", QString()},
        {"relative", QDir::current().relativeFilePath(name(QStringLiteral("private")))},
        {"open to others", name(QStringLiteral("shared"))},
        {"open to the group", name(QStringLiteral("group"))},
        {"a link to a private folder", name(QStringLiteral("link"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.folder)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(*c.folder));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        const QString off = SingleInstance::serverName(QStringLiteral("app.haulnet.test"));
        EXPECT_EQ(off, QString());
        SingleInstance one(off);
        SingleInstance two(off);
        EXPECT_EQ(one.claim(), Role::first);
        EXPECT_EQ(two.claim(), Role::first);
    }
    qputenv("XDG_RUNTIME_DIR", kept);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("app.haulnet.test.instance")));
}

TEST_F(SingleInstanceTest, ASocketLeftByAStartThatEndedIsTakenOver) {
    // What a crashed start leaves: a bound socket file that nobody listens on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const sockaddr_un address = addressOf(name());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(name()));

    SingleInstance next(name());
    ASSERT_EQ(next.claim(), Role::first);
    QSignalSpy shown(&next, &SingleInstance::showRequested);
    EXPECT_EQ(laterStart(name()), Role::handedOver);
    EXPECT_EQ(shown.count(), 1);
}

// After an update the running launcher starts its successor and quits; a request it takes
// but never answers must not end the successor too.
TEST_F(SingleInstanceTest, ALaterStartDoesNotHandOverToOneThatGoesAwayUnanswered) {
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(name());
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listening, 4), 0);
    std::thread quitting([listening] {
        const int connection = ::accept(listening, nullptr, nullptr);
        char request[16];
        (void)::recv(connection, request, sizeof request, 0);
        // The process ends here: its socket file stays behind.
        ::close(connection);
        ::close(listening);
    });

    SingleInstance successor(name());
    EXPECT_EQ(successor.claim(), Role::first);
    quitting.join();
    QSignalSpy shown(&successor, &SingleInstance::showRequested);
    EXPECT_EQ(laterStart(name()), Role::handedOver);
    EXPECT_EQ(shown.count(), 1);
}

// Once its event loop has ended nothing would answer, so it no longer listens at all.
// A running start that is quitting closes every connection unanswered for a while, then its
// socket goes with its server: a later start tries again until then and takes its place.
TEST_F(SingleInstanceTest, ALaterStartWaitsOutAStartThatIsQuittingAndTakesItsPlace) {
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(name());
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listening, 50), 0);
    std::thread quitting([listening, path = QFile::encodeName(name())] {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point began = Clock::now();
        std::optional<Clock::time_point> first;
        while ((!first || Clock::now() - *first < std::chrono::milliseconds(250)) &&
               Clock::now() - began < std::chrono::milliseconds(kFailureWaitMilliseconds)) {
            pollfd ready{listening, POLLIN, 0};
            if (::poll(&ready, 1, 10) != 1)
                continue;
            const int connection = ::accept(listening, nullptr, nullptr);
            first = first.value_or(Clock::now());
            char request[16];
            (void)::recv(connection, request, sizeof request, 0);
            ::close(connection);
        }
        ::unlink(path.constData());
        ::close(listening);
    });

    SingleInstance successor(name());
    const Role role = successor.claim();
    quitting.join();
    EXPECT_EQ(role, Role::first);
    QSignalSpy shown(&successor, &SingleInstance::showRequested);
    EXPECT_EQ(laterStart(name()), Role::handedOver);
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(SingleInstanceTest, AStartThatIsQuittingSendsALaterStartOn) {
    SingleInstance quitting(name());
    ASSERT_EQ(quitting.claim(), Role::first);
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit",
                                          Qt::DirectConnection));
    QSignalSpy shown(&quitting, &SingleInstance::showRequested);
    SingleInstance successor(name());
    EXPECT_EQ(successor.claim(), Role::first);
    EXPECT_EQ(laterStart(name()), Role::handedOver);
    EXPECT_EQ(shown.count(), 0);
}

TEST_F(SingleInstanceTest, TwoStartsAtTheSameMomentMakeOneRunningStart) {
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const QString shared = name(QStringLiteral("race%1").arg(round));
        std::latch start(2);
        std::atomic<bool> claimed{false};
        std::atomic<bool> stop{false};
        Role other = Role::first;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            SingleInstance instance(shared);
            start.arrive_and_wait();
            other = instance.claim();
            claimed = true;
            // It answers the other start from its own events.
            while (!stop) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                QThread::msleep(1);
            }
        }));
        thread->start();
        SingleInstance mine(shared);
        start.arrive_and_wait();
        const Role role = mine.claim();
        EXPECT_TRUE(pumpUntil([&] { return claimed.load(); }));
        stop = true;
        thread->wait();
        EXPECT_NE(role == Role::first, other == Role::first)
            << "exactly one start runs on, the other hands over";
    }
}

// Both were connected and had sent their request before the running start took either.
TEST_F(SingleInstanceTest, RequestsAlreadyWaitingWhenTheConnectionsAreTakenAreAnswered) {
    SingleInstance first(name());
    ASSERT_EQ(first.claim(), Role::first);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    RawClient one(name());
    RawClient two(name());
    one.send("show\n");
    two.send("show\n");
    EXPECT_EQ(one.waitUntilClosed(), QByteArray("shown\n"));
    EXPECT_EQ(two.waitUntilClosed(), QByteArray("shown\n"));
    EXPECT_EQ(shown.count(), 2);
}

// Whatever else a program of the user sends, the running start reads no more than the few
// bytes of a request: what cannot become one is closed at once, a connection that stays
// silent or stops part way is closed after its time.
TEST_F(SingleInstanceTest, AConnectionWithoutTheRequestIsClosed) {
    using std::chrono::milliseconds;
    struct Case {
        const char* name;
        QByteArray sent;
        milliseconds request;
    };
    const Case cases[] = {
        {"nothing", {}, milliseconds(200)},
        {"the request's start, then nothing", "sho", milliseconds(200)},
        {"bytes without a line end", QByteArray(48 * 1024, 'x'), std::chrono::minutes(10)},
        {"a longer word", "showing\n", std::chrono::minutes(10)},
        {"a few wrong bytes", "no\n", std::chrono::minutes(10)},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SingleInstance::Limits limits;
        limits.request = c.request;
        const QString each = name(QStringLiteral("silent%1").arg(++number));
        SingleInstance first(each, limits);
        ASSERT_EQ(first.claim(), Role::first);
        QSignalSpy shown(&first, &SingleInstance::showRequested);
        RawClient client(each);
        if (!c.sent.isEmpty())
            client.send(c.sent);
        EXPECT_EQ(client.waitUntilClosed(), QByteArray());
        EXPECT_EQ(shown.count(), 0);
    }
}

// A socket bound at `name` whose program takes no connection, as a running start whose thread
// is blocked: connections wait in its queue, unanswered.
class BlockedStart {
public:
    explicit BlockedStart(const QString& name) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        const sockaddr_un address = addressOf(name);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0)
            << std::strerror(errno);
        // The queue of a QLocalServer: long enough that a later start's tries never fill it.
        EXPECT_EQ(::listen(m_fd, 50), 0) << std::strerror(errno);
    }
    ~BlockedStart() {
        for (const int waiting : m_waiting)
            ::close(waiting);
        ::close(m_fd);
    }
    BlockedStart(const BlockedStart&) = delete;
    BlockedStart& operator=(const BlockedStart&) = delete;

    // Other programs' connections take every place in the queue.
    void fillTheQueue(const QString& name) {
        const sockaddr_un address = addressOf(name);
        for (int placed = 0; placed < 1000; ++placed) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
                EXPECT_EQ(errno, EAGAIN) << std::strerror(errno);
                ::close(fd);
                return;
            }
            m_waiting.push_back(fd);
        }
        ADD_FAILURE() << "the queue never filled";
    }

private:
    int m_fd;
    std::vector<int> m_waiting;
};

// Its window cannot come now, but it comes once the thread goes on: a second launcher beside it
// would run a second launch into the same bottle.
TEST_F(SingleInstanceTest, ALaterStartDoesNotRunBesideARunningStartThatIsBlocked) {
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "its queue is full" : "the request waits in its queue");
        const QString each = name(full ? QStringLiteral("full") : QStringLiteral("hung"));
        BlockedStart running(each);
        if (full)
            running.fillTheQueue(each);
        SingleInstance later(each);
        EXPECT_EQ(later.claim(), Role::handedOver);
    }
}

// A connection closed for what it sent leaves the bound: later requests are still taken.
TEST_F(SingleInstanceTest, AConnectionClosedForWhatItSentGivesBackItsPlace) {
    SingleInstance::Limits limits;
    limits.request = std::chrono::minutes(10);
    limits.connections = 1;
    SingleInstance first(name(), limits);
    ASSERT_EQ(first.claim(), Role::first);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    for (int round = 0; round < 3; ++round) {
        RawClient wrong(name());
        wrong.send("no\n");
        EXPECT_EQ(wrong.waitUntilClosed(), QByteArray());
    }
    EXPECT_EQ(laterStart(name()), Role::handedOver);
    EXPECT_EQ(shown.count(), 1);
}

// What the launcher's log would say of a start that listened as it should: nothing.
TEST_F(SingleInstanceTest, AFirstStartThatListensWarnsOfNothing) {
    SingleInstance first(name());
    Role role = Role::handedOver;
    EXPECT_EQ(warningsOf([&] { role = first.claim(); }), QStringList());
    EXPECT_EQ(role, Role::first);
}

// A socket of another kind at the name (no launcher's): this start cannot hand over, so it
// runs alone, and the log says why.
TEST_F(SingleInstanceTest, AStartThatCannotReachTheSocketRunsAloneAndSaysSo) {
    const int datagram = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    const sockaddr_un address = addressOf(name());
    ASSERT_EQ(::bind(datagram, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    SingleInstance later(name());
    Role role = Role::handedOver;
    const QStringList warnings = warningsOf([&] { role = later.claim(); });
    ::close(datagram);
    EXPECT_EQ(role, Role::first);
    EXPECT_EQ(warnings,
              QStringList{"SingleInstance: cannot reach " + name() + "; this start runs alone"});
}

TEST_F(SingleInstanceTest, ConnectionsBeyondTheBoundAreClosedAtOnce) {
    SingleInstance::Limits limits;
    limits.request = std::chrono::minutes(10);
    limits.connections = 2;
    SingleInstance first(name(), limits);
    ASSERT_EQ(first.claim(), Role::first);
    RawClient one(name());
    RawClient two(name());
    RawClient three(name());
    EXPECT_EQ(three.waitUntilClosed(), QByteArray());
    EXPECT_EQ(one.closedAfter(), std::nullopt);
    EXPECT_EQ(two.closedAfter(), std::nullopt);
}

} // namespace
} // namespace hn
