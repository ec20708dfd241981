#include "platform/app/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

namespace hn {
namespace {

const QByteArray kShow = QByteArrayLiteral("show\n");
const QByteArray kShown = QByteArrayLiteral("shown\n");
// Only a running start that does not answer (its thread blocked) makes a
// later one wait this long; a socket left by a start that ended refuses at once.
constexpr int kAnswerMilliseconds = 3000;
// A start holds the lock only while it claims: at most a few answers long.
constexpr int kLockMilliseconds = 15000;
// A running start that closes connections unanswered is quitting (its
// successor asks again once it is gone) or has all its connections taken.
constexpr int kAttempts = 20;
constexpr unsigned long kAttemptPauseMilliseconds = 100;

// The runtime folder as the desktop's session made it: the user's own, closed
// to everyone else.
bool isPrivateFolder(const QString& folder) {
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    struct stat status {};
    return ::lstat(QFile::encodeName(folder).constData(), &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
           (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : SingleInstance(std::move(serverName), Limits{}, parent) {}

SingleInstance::SingleInstance(QString serverName, Limits limits, QObject* parent)
    : QObject(parent), m_name(std::move(serverName)), m_limits(limits) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    // Once the event loop has ended, requests would wait unanswered until the
    // process is gone; closed, the socket sends a later start on at once.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { m_server.close(); });
}

QString SingleInstance::serverName(const QString& bundleIdentifier) {
    // Read here, not through QStandardPaths, which makes up a folder in the
    // shared temporary folder (or gives nothing) when the session set none.
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!isPrivateFolder(folder))
        return {};
    const QString name =
        bundleIdentifier.isEmpty() ? QStringLiteral("HaulnetMacLauncher") : bundleIdentifier;
    return QDir(folder).filePath(name + QStringLiteral(".instance"));
}

SingleInstance::Role SingleInstance::claim() {
    if (m_name.isEmpty()) {
        qWarning("SingleInstance: there is no private runtime folder (XDG_RUNTIME_DIR); this "
                 "start runs alone, and a later one will not find it");
        return Role::first;
    }
    QLockFile lock(m_name + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockMilliseconds)) {
        qWarning("SingleInstance: %s stays locked by another start; this start runs alone",
                 qPrintable(lock.fileName()));
        return Role::first;
    }
    return claimLocked();
}

SingleInstance::Role SingleInstance::claimLocked() {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        switch (handOver()) {
        case Answer::shown:
            return Role::handedOver;
        case Answer::busy:
            qWarning("SingleInstance: the running launcher at %s did not answer the request to "
                     "show its window; end it and start again",
                     qPrintable(m_name));
            return Role::handedOver;
        case Answer::nobody:
            if (!listen())
                qWarning("SingleInstance: cannot listen at %s (%s); a later start will not find "
                         "this one",
                         qPrintable(m_name), qPrintable(m_server.errorString()));
            return Role::first;
        case Answer::unreachable:
            qWarning("SingleInstance: cannot reach %s; this start runs alone", qPrintable(m_name));
            return Role::first;
        case Answer::leaving:
            QThread::msleep(kAttemptPauseMilliseconds);
            break;
        }
    }
    qWarning("SingleInstance: the running launcher at %s keeps closing the connection; this "
             "start runs alone",
             qPrintable(m_name));
    return Role::first;
}

SingleInstance::Answer SingleInstance::handOver() {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kAnswerMilliseconds)) {
        // A full connection queue makes the connect wait for room; when the wait runs out the
        // socket is still connecting and names no error of its own: the running start takes
        // no connections because its thread is blocked.
        if (socket.state() == QLocalSocket::ConnectingState)
            return Answer::busy;
        switch (socket.error()) {
        case QLocalSocket::ServerNotFoundError:
        case QLocalSocket::ConnectionRefusedError:
            return Answer::nobody;
        case QLocalSocket::SocketTimeoutError:
            return Answer::busy;
        default:
            return Answer::unreachable;
        }
    }
    socket.write(kShow);
    QByteArray answer;
    while (answer.size() < kShown.size()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kAnswerMilliseconds))
            return socket.state() == QLocalSocket::ConnectedState ? Answer::busy : Answer::leaving;
        answer += socket.read(kShown.size() - answer.size());
    }
    return answer == kShown ? Answer::shown : Answer::leaving;
}

bool SingleInstance::listen() {
    if (m_server.listen(m_name))
        return true;
    // A start that ended without closing its server (a crash) leaves the
    // socket behind. Nobody answered on it, and every start claims under the
    // lock this one holds, so it is ours to replace.
    if (m_server.serverError() != QAbstractSocket::AddressInUseError)
        return false;
    QLocalServer::removeServer(m_name);
    return m_server.listen(m_name);
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (m_open >= m_limits.connections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_open;
        connect(socket, &QObject::destroyed, this, [this] { --m_open; });
        // The request is a few bytes; nothing beyond them is read off the socket.
        socket->setReadBufferSize(kShow.size());
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(*socket); });
        QTimer::singleShot(m_limits.request, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // The request may have come with the connection, before anyone listened for it.
        read(*socket);
    }
}

void SingleInstance::read(QLocalSocket& socket) {
    const QByteArray received = socket.peek(kShow.size());
    if (received == kShow) {
        socket.read(kShow.size());
        emit showRequested();
        socket.write(kShown);
        socket.disconnectFromServer();
    } else if (!kShow.startsWith(received)) {
        socket.abort();
        socket.deleteLater();
    }
}

} // namespace hn
