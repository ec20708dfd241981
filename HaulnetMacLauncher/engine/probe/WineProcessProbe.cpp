#include "engine/probe/WineProcessProbe.h"

#include "engine/probe/WineProcessProbeError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace hn::WineProcessProbe {

namespace {

// A process list is a few kilobytes; anything far larger is not one.
constexpr qint64 maximumOutputBytes = 8 * 1024 * 1024;
// After a time-out wine gets this long to end on SIGTERM before it is killed,
// so that it is always reaped and never left behind as a zombie.
constexpr int terminateGraceMilliseconds = 1000;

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

void startWinedbg(QProcess& process, const QString& winePath, QProcessEnvironment environment,
                  const QString& outputPath) {
    // No X11 driver: the debugger must not open a window or wait for a display.
    environment.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("winex11.drv="));
    process.setProgram(winePath);
    process.setArguments(
        {QStringLiteral("winedbg"), QStringLiteral("--command"), QStringLiteral("info process")});
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(outputPath, QIODevice::Truncate);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1))
        throw std::runtime_error("cannot start " + winePath.toStdString() + ": " +
                                 process.errorString().toStdString());
}

void giveUp(QProcess& process) {
    process.terminate();
    if (process.waitForFinished(terminateGraceMilliseconds))
        return;
    process.kill();
    process.waitForFinished(-1);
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

} // namespace

Wait waitUpTo(double timeoutSeconds) {
    const int timeout = int(std::clamp(std::ceil(timeoutSeconds * 1000), 0.0, 2147483647.0));
    return [timeout](QProcess& wine) { return wine.waitForFinished(timeout); };
}

BottleProcessSnapshot read(const QString& winePath, const QProcessEnvironment& environment,
                           const QString& temporaryFolder, double timeoutSeconds) {
    return read(winePath, environment, temporaryFolder, waitUpTo(timeoutSeconds));
}

BottleProcessSnapshot read(const QString& winePath, const QProcessEnvironment& environment,
                           const QString& temporaryFolder, const Wait& wait) {
    PrivateFolder folder(temporaryFolder);
    const QString outputPath = folder.filePath(QStringLiteral("processes.txt"));
    createPrivateFile(outputPath);

    QProcess process;
    startWinedbg(process, winePath, environment, outputPath);
    if (!wait(process) && process.state() != QProcess::NotRunning) {
        giveUp(process);
        throw WineProcessProbeError(WineProcessProbeErrorKind::timedOut);
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw WineProcessProbeError(WineProcessProbeErrorKind::failed);
    return BottleProcessSnapshot(readOutput(outputPath));
}

} // namespace hn::WineProcessProbe
