#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <chrono>

class QLocalSocket;

namespace hn {

// One running launcher per user and bundle. The first start listens on a
// local socket; a later start finds it there, asks it to show its window and
// ends, so the launcher a closed window left running (a launch still under
// way) comes back instead of a second one beside it.
//
// The running start answers "shown" once it took the request. A later start
// that meets a socket where nobody answers, or a running start that goes away
// without answering (one that quits after an update started its successor),
// becomes the running one itself; starts at the same moment settle it under a
// lock file beside the socket, so only one of them listens.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        first,      // no other start runs: this one listens and goes on
        handedOver, // the running start was asked to show itself: this one ends
    };

    // What the running start gives a connection: everything else on the
    // socket comes from the user's own programs, but none of them may hold it.
    struct Limits {
        // A connection that has not sent its request by then is closed.
        std::chrono::milliseconds request{1000};
        // Connections open at once; a further one is closed at once.
        int connections = 8;
    };

    // `serverName` is the socket's name, serverName() gives the program's;
    // an empty one turns the single instance off: every start runs alone.
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    SingleInstance(QString serverName, Limits limits, QObject* parent = nullptr);

    // The socket of this user and bundle identifier, in the user's runtime
    // folder ($XDG_RUNTIME_DIR), which only the user can reach; empty when
    // there is no such folder (unset, relative, or open to others), as a
    // socket anywhere else could be taken by another account.
    static QString serverName(const QString& bundleIdentifier);

    // Hands over to a running start, or becomes the running one.
    Role claim();

signals:
    // A later start asked for the window.
    void showRequested();

private:
    enum class Answer {
        shown,       // the running start took the request
        busy,        // it takes no request, or holds it unanswered (its thread is blocked)
        leaving,     // it closed the connection without answering
        nobody,      // nothing listens on the socket
        unreachable, // the socket is there but cannot be reached; it is left alone
    };

    Role claimLocked();
    Answer handOver();
    bool listen();
    void accept();
    void read(QLocalSocket& socket);

    QString m_name;
    Limits m_limits;
    // Before the server: its connections count down here as they go with it.
    int m_open = 0;
    QLocalServer m_server;
};

} // namespace hn
