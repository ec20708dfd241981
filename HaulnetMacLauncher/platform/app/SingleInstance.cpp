#include "platform/app/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace hn {
namespace {

const QByteArray kShow = QByteArrayLiteral("show\n");
// Only a running start that does not answer (its thread blocked) makes a
// later one wait this long; a socket left by a start that ended refuses at once.
constexpr int kAnswerMilliseconds = 3000;

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), m_name(std::move(serverName)) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

QString SingleInstance::serverName(const QString& bundleIdentifier) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString name =
        bundleIdentifier.isEmpty() ? QStringLiteral("HaulnetMacLauncher") : bundleIdentifier;
    return QDir(folder).filePath(name + QStringLiteral(".instance"));
}

SingleInstance::Role SingleInstance::claim() {
    if (handOver())
        return Role::handedOver;
    listen();
    return Role::first;
}

bool SingleInstance::handOver() {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kAnswerMilliseconds))
        return false;
    socket.write(kShow);
    const bool sent = socket.waitForBytesWritten(kAnswerMilliseconds);
    socket.disconnectFromServer();
    if (!sent)
        qWarning("SingleInstance: the running launcher at %s did not take the request to show "
                 "its window; end it and start again",
                 qPrintable(m_name));
    return true;
}

void SingleInstance::listen() {
    if (m_server.listen(m_name))
        return;
    // A start that ended without closing its server (a crash) leaves the
    // socket behind; nobody answers on it, so it is ours to replace.
    if (m_server.serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(m_name);
        if (m_server.listen(m_name))
            return;
    }
    qWarning("SingleInstance: cannot listen at %s (%s); a later start will not find this one",
             qPrintable(m_name), qPrintable(m_server.errorString()));
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(*socket); });
        read(*socket);
    }
}

void SingleInstance::read(QLocalSocket& socket) {
    // One request per connection; anything else a client sends is ignored.
    if (socket.canReadLine() && socket.readLine() == kShow)
        emit showRequested();
}

} // namespace hn
