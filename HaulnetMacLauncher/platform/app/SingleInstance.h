#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

class QLocalSocket;

namespace hn {

// One running launcher per user and bundle. The first start listens on a
// local socket; a later start finds it there, asks it to show its window and
// ends, so the launcher a closed window left running (a launch still under
// way) comes back instead of a second one beside it.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        first,      // no other start runs: this one listens and goes on
        handedOver, // the running start was asked to show itself: this one ends
    };

    // `serverName` is the socket's name; serverName() gives the program's.
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);

    // The socket of this user and bundle identifier, in the user's runtime
    // folder, which only the user can reach.
    static QString serverName(const QString& bundleIdentifier);

    // Hands over to a running start, or becomes the running one.
    Role claim();

signals:
    // A later start asked for the window.
    void showRequested();

private:
    bool handOver();
    void listen();
    void accept();
    void read(QLocalSocket& socket);

    QString m_name;
    QLocalServer m_server;
};

} // namespace hn
