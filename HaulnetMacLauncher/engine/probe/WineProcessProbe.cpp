#include "engine/probe/WineProcessProbe.h"

#include "engine/probe/WineProcessProbeError.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace hn::WineProcessProbe {

namespace {

// A process list is a few kilobytes; anything far larger is not one.
constexpr qint64 maximumOutputBytes = 8 * 1024 * 1024;
// After a time-out wine gets this long to end on SIGTERM before it is killed,
// so that it is always reaped and never left behind as a zombie.
constexpr int terminateGraceMilliseconds = 1000;

// Debian's Wine keeps the name of a bottle's server folder in the file "wineserver" of the
// prefix, which the bottle's first Wine program writes. A second one that starts meanwhile
// reads the file still empty, removes it, prints this on its standard error and ends with
// status 1 before winedbg has run; started again, it finds or writes a whole name.
constexpr char lostServerFolderRace[] =
    "fixed a temporary directory error, please try running the same command again";
// The message is the first thing that wine prints; Wine's own chatter after it is not read.
constexpr qint64 maximumErrorBytes = 64 * 1024;
// Time for the program that won the race to finish writing the name.
constexpr std::chrono::milliseconds pauseBetweenTries(250);
// A race lost three times running is not a race but a broken bottle.
constexpr int maximumTries = 3;
// How soon a running probe sees that it is to stop.
constexpr int stopSliceMilliseconds = 50;

std::system_error systemError(const char* what, const QString& path) {
    return std::system_error(errno, std::generic_category(),
                             std::string(what) + " " + path.toStdString());
}

// The private folder, made exclusively: a name that already exists is an
// error, never a folder to reuse.
class PrivateFolder {
public:
    explicit PrivateFolder(const QString& parent)
        : m_path(
              QDir(parent).filePath(QStringLiteral("Haulnet-process-probe-") +
                                    QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())) {
        if (::mkdir(QFile::encodeName(m_path).constData(), 0700) != 0)
            throw systemError("cannot create the process probe's folder", m_path);
    }
    ~PrivateFolder() { QDir(m_path).removeRecursively(); }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    QString filePath(const QString& name) const { return QDir(m_path).filePath(name); }

private:
    QString m_path;
};

void createPrivateFile(const QString& path) {
    int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw systemError("cannot create the process probe's output file", path);
    ::close(fd);
}

// The start of wine's error stream, as much of it as is ever read. The stream is read from a
// pipe while wine runs and the rest dropped: a bottle's environment can turn Wine's tracing on,
// which writes gigabytes in one probe.
class ErrorStart {
public:
    explicit ErrorStart(QProcess& process) : m_process(process) {
        m_process.setReadChannel(QProcess::StandardError);
        QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { keep(); });
    }
    const QByteArray& text() {
        keep();
        return m_kept;
    }

private:
    void keep() {
        const QByteArray chunk = m_process.readAllStandardError();
        m_kept += chunk.left(maximumErrorBytes - m_kept.size());
    }

    QProcess& m_process;
    QByteArray m_kept;
};

// The debugger by its Windows path. Wine runs a bare name such as "winedbg" through its
// start.exe, which starts the program as a process of its own and only then ties it to itself;
// a start.exe ended in between (a probe given up) leaves the debugger running in the bottle,
// or held before its first instruction. By its path, the wine started here is the debugger.
constexpr char debuggerPath[] = "C:\\windows\\system32\\winedbg.exe";

void startWinedbg(QProcess& process, const QString& winePath, QProcessEnvironment environment,
                  const QString& outputPath) {
    // No X11 driver: the debugger must not open a window or wait for a display.
    environment.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("winex11.drv="));
    process.setProgram(winePath);
    process.setArguments({QString::fromLatin1(debuggerPath), QStringLiteral("--command"),
                          QStringLiteral("info process")});
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(outputPath, QIODevice::Truncate);
    process.start();
    if (!process.waitForStarted(-1))
        throw std::runtime_error("cannot start " + winePath.toStdString() + ": " +
                                 process.errorString().toStdString());
}

void killAndReap(QProcess& process) {
    process.kill();
    process.waitForFinished(-1);
}

void giveUp(QProcess& process) {
    process.terminate();
    if (process.waitForFinished(terminateGraceMilliseconds))
        return;
    killAndReap(process);
}

QString readOutput(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the process list " + path.toStdString() + ": " +
                                 file.errorString().toStdString());
    if (file.size() > maximumOutputBytes)
        throw std::runtime_error("the process list is larger than " +
                                 std::to_string(maximumOutputBytes) + " bytes");
    // winedbg prints the names in the Windows code page, so a program with an accented
    // name makes the list ill-formed UTF-8. The names looked for are ASCII: each
    // ill-formed sequence becomes U+FFFD, which never turns into a quote or a line end.
    return QString::fromUtf8(file.readAll());
}

// Runs wine until it lists the processes. Only a lost race is tried again, and only while
// `deadline` leaves time for the pause; every other end is the caller's error at once.
BottleProcessSnapshot readUntil(const QString& winePath, const QProcessEnvironment& environment,
                                const QString& temporaryFolder, const Wait& wait,
                                const QDeadlineTimer& deadline, const Stop* stop = nullptr) {
    const auto stopped = [stop] { return stop && stop->requested.load(); };
    PrivateFolder folder(temporaryFolder);
    const QString outputPath = folder.filePath(QStringLiteral("processes.txt"));
    createPrivateFile(outputPath);

    for (int tries = 1;; ++tries) {
        if (stopped())
            throw WineProcessProbeError(WineProcessProbeErrorKind::stopped);
        QProcess process;
        ErrorStart errors(process);
        startWinedbg(process, winePath, environment, outputPath);
        if (!wait(process) && process.state() != QProcess::NotRunning) {
            if (stopped()) {
                killAndReap(process);
                throw WineProcessProbeError(WineProcessProbeErrorKind::stopped);
            }
            giveUp(process);
            throw WineProcessProbeError(WineProcessProbeErrorKind::timedOut);
        }
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return BottleProcessSnapshot(readOutput(outputPath));
        if (tries == maximumTries || !errors.text().contains(lostServerFolderRace) ||
            deadline.remainingTimeAsDuration() <= pauseBetweenTries)
            throw WineProcessProbeError(WineProcessProbeErrorKind::failed);
        std::this_thread::sleep_for(pauseBetweenTries);
    }
}

} // namespace

BottleProcessSnapshot read(const QString& winePath, const QProcessEnvironment& environment,
                           const QString& temporaryFolder, double timeoutSeconds,
                           std::shared_ptr<const Stop> stop) {
    const QDeadlineTimer deadline(
        qint64(std::clamp(std::ceil(timeoutSeconds * 1000), 0.0, double(INT_MAX))));
    // In short slices, so that a stop is seen at once.
    const Wait untilTheDeadlineOrAStop = [&deadline, &stop](QProcess& wine) {
        for (;;) {
            if (wine.waitForFinished(
                    int(std::min<qint64>(stopSliceMilliseconds, deadline.remainingTime()))) ||
                wine.state() == QProcess::NotRunning)
                return true;
            if (deadline.hasExpired() || (stop && stop->requested.load()))
                return false;
        }
    };
    return readUntil(winePath, environment, temporaryFolder, untilTheDeadlineOrAStop, deadline,
                     stop.get());
}

BottleProcessSnapshot read(const QString& winePath, const QProcessEnvironment& environment,
                           const QString& temporaryFolder, const Wait& wait,
                           const QDeadlineTimer& deadline) {
    return readUntil(winePath, environment, temporaryFolder, wait, deadline);
}

} // namespace hn::WineProcessProbe
