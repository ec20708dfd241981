#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>

class QSocketNotifier;

namespace hn {

class ChildExitWatch;

// Rows and columns of the terminal the child sees.
struct TerminalSize {
    unsigned short rows = 30;
    unsigned short columns = 120;
};

// A child process whose standard input, output and error are a pseudo-terminal, so the
// programs of a launch (zsh, haulnet-cli and what it starts) behave as they do in a
// terminal window: line-buffered output, a controlling terminal, a window size.
//
// On macOS the child is "/usr/bin/script -q /dev/null <program> <arguments...>" with its
// output on a pipe; script makes the pseudo-terminal. Elsewhere we make it ourselves and run
// the program on it directly. Either way the caller sees one merged byte
// stream, delivered on the thread that owns this object, and one exit report.
class PtyProcess : public QObject {
    Q_OBJECT
public:
    explicit PtyProcess(QObject* parent = nullptr);
    // A child still running is sent SIGHUP (what closing its terminal does) and handed to a
    // reaper that collects it once it has ended, so it never lingers as a zombie.
    ~PtyProcess() override;

    // The whole environment of the child; by default the launcher's own.
    void setEnvironment(const QProcessEnvironment& environment);
    void setTerminalSize(TerminalSize size);

    // The program and arguments that are actually executed for `program` and `arguments`
    // on this OS (see the class comment).
    static QStringList commandLine(const QString& program, const QStringList& arguments);

    // Starts the child. Returns false, with errorString() telling why, when the terminal
    // cannot be made or the program cannot be executed; nothing is left running then.
    bool start(const QString& program, const QStringList& arguments);
    QString errorString() const { return m_error; }

    bool isRunning() const { return m_pid > 0; }
    qint64 processId() const { return m_pid; }

    // SIGTERM and SIGKILL. They go to the child's process group: the child leads a session
    // of its own, and ending it should end what it runs in the foreground too.
    void terminate();
    void kill();

    // Reads what the terminal holds right now and emits it, so a caller that is about to
    // end the attempt gets the last lines first.
    void readPending();

    // Looks at once whether the child has ended, as the exit watch does when it fires, and
    // if so reports it: what the terminal still holds first, then finished(). Nothing
    // happens while the child runs.
    void checkForExit();

signals:
    // A chunk of raw output bytes, in order. Decoding is the receiver's job.
    void outputReceived(const QByteArray& bytes);
    // The child has ended and has been reaped. `signal` is the terminating signal, or 0 for
    // a normal exit with `exitCode`.
    void finished(int exitCode, int signal);

private:
    void onReadable();
    void closeTerminal();
    void signalGroup(int signal);

    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    TerminalSize m_size;
    QString m_error;
    qint64 m_pid = 0;
    int m_terminal = -1;
    std::unique_ptr<QSocketNotifier> m_output;
    std::unique_ptr<ChildExitWatch> m_exitWatch;
};

} // namespace hn
