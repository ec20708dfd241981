/*
 * Decides from two growing logs whether a launch loaded or froze. A timer starts at most one
 * background read at a time; its result returns to the watchdog's thread as a Look, and take turns
 * that into a signal, a stop or another round. A generation number, raised by start and cancel,
 * marks results that come too late. Either signal is sent after the watchdog has stopped, so one
 * start leads to at most one report.
 */
#include "engine/watchdog/FreezeWatchdog.h"

#include "engine/privacy/DiagnosticPrivacy.h"
#include "engine/watchdog/LogFollower.h"
#include "platform/core/QueuedContinuation.h"
#include "platform/core/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace hn {
namespace {

// Keeps the order of the markers, since LogFollower answers by position in this list.
QList<QByteArray> needles(const QStringList& markers) {
    QList<QByteArray> bytes;
    for (const QString& marker : markers)
        bytes.append(marker.toUtf8());
    return bytes;
}

// Tests the first `count` needles, which lets the game log leave out the freeze pattern at the end
// of its list.
bool sawAny(const LogFollower& log, qsizetype count) {
    for (qsizetype i = 0; i < count; ++i)
        if (log.saw(i))
            return true;
    return false;
}

} // namespace

// What one poll learnt of the logs.
struct FreezeWatchdog::Look {
    bool clientLoaded = false;
    bool gameLoaded = false;
    bool gameFreezes = false; // the freeze pattern is in the log, and all of it was read
    QDateTime gameModified;
    qint64 bytesRead = 0;
};

// The two logs of one attempt and what was read of them; only one reading job at a time uses
// them, off the main thread.
class FreezeWatchdog::Logs {
public:
    // The freeze pattern goes in after the load markers: with three markers at 0 to 2 it has index
    // 3, where readGameLog looks for it.
    Logs(Inputs inputs, qint64 bound)
        : m_inputs(std::move(inputs)), m_bound(bound),
          m_game(needles(gameLogMarkers() + QStringList{freezePattern()})) {}

    // Runs once per start, before any look. The follower begins at the present size, so in a log
    // of 5,000 bytes the search starts at byte 5,000 and markers of earlier runs do not count.
    // With no client log found, the game log alone decides.
    void chooseClientLog() {
        const std::optional<QString> path = newestClientLog(m_inputs.clientLogDirectory);
        if (!path)
            return;
        const RegularFile file(*path);
        m_client.emplace(needles(clientLogMarkers()), file.isOpen() ? file.size() : 0);
        m_clientLog = path;
    }

    Look look(const QDateTime& started) {
        Look look;
        look.clientLoaded = readClientLog(look);
        // The client log has the first word; the game log is read only while the client log shows
        // no load.
        if (!look.clientLoaded)
            readGameLog(started, look);
        return look;
    }

private:
    bool readClientLog(Look& look) {
        if (!m_clientLog)
            return false;
        const RegularFile file(*m_clientLog);
        if (!file.isOpen())
            return false;
        // Bytes are counted even if the text then proves malformed, because they were read all the
        // same.
        look.bytesRead += m_client->follow(file, m_bound);
        return m_client->wellFormed() && sawAny(*m_client, clientLogMarkers().size());
    }

    void readGameLog(const QDateTime& started, Look& look) {
        const RegularFile file(m_inputs.gameLogPath);
        // A log from before this attempt says nothing about it.
        if (!file.isOpen() || !file.modified().isValid() || file.modified() < started)
            return;
        look.bytesRead += m_game.follow(file, m_bound);
        look.gameModified = file.modified();
        if (!m_game.wellFormed())
            return;
        // Both the number of load markers and the index of the freeze pattern behind them.
        const qsizetype markers = gameLogMarkers().size();
        look.gameLoaded = sawAny(m_game, markers);
        // A marker in the part not read yet would still win over the freeze.
        look.gameFreezes = m_game.saw(markers) && m_game.caughtUp();
    }

    Inputs m_inputs;
    qint64 m_bound;
    std::optional<QString> m_clientLog;
    std::optional<LogFollower> m_client;
    LogFollower m_game;
};

FreezeWatchdog::FreezeWatchdog(Inputs inputs, std::function<bool()> isLive, Clock clock,
                               Timing timing, QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_isLive(std::move(isLive)),
      m_clock(std::move(clock)), m_timing(timing) {
    m_timer.setInterval(m_timing.pollInterval);
    connect(&m_timer, &QTimer::timeout, this, &FreezeWatchdog::poll);
}

FreezeWatchdog::~FreezeWatchdog() = default;

FreezeWatchdog::Clock FreezeWatchdog::systemClock() {
    return [] { return QDateTime::currentDateTimeUtc(); };
}

const QStringList& FreezeWatchdog::clientLogMarkers() {
    static const QStringList markers = {QStringLiteral("[cb_radio] Speaker initialized"),
                                        QStringLiteral("[client] SteamID:"),
                                        QStringLiteral("[client] Initializing gameplay")};
    return markers;
}

const QStringList& FreezeWatchdog::gameLogMarkers() {
    static const QStringList markers = {QStringLiteral("Set profile finished"),
                                        QStringLiteral("Map loaded"),
                                        QStringLiteral("Desktop screen config switched")};
    return markers;
}

const QString& FreezeWatchdog::freezePattern() {
    static const QString pattern = QStringLiteral("Enforcing 'floor_reflection");
    return pattern;
}

// Attempts 0, 1 and 2 give 1, 2 and 3; attempt 3 gives none, which ends the recoveries.
std::optional<int> FreezeWatchdog::recoveryAfter(int attempt) {
    if (attempt >= recoveryAttempts)
        return std::nullopt;
    return attempt + 1;
}

std::optional<QString> FreezeWatchdog::newestClientLog(const QString& directory) {
    const QDir dir(directory);
    if (!dir.exists())
        return std::nullopt;
    std::optional<QString> newest;
    // Unsorted: "listing order" decides among logs of the same date.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (!entry.fileName().startsWith(QLatin1String("client_")) ||
            entry.suffix() != QLatin1String("txt"))
            continue;
        // The current choice gives way only to a log modified later than it.
        if (!newest || DiagnosticPrivacy::modifiedEarlier(*newest, entry.filePath()))
            newest = entry.filePath();
    }
    return newest;
}

void FreezeWatchdog::start() {
    // A fresh object for each start, so offsets and markers found by an earlier start do not carry
    // over.
    const std::shared_ptr<Logs> logs = std::make_shared<Logs>(m_inputs, m_timing.readBound);
    m_logs = logs;
    ++m_generation;
    // Holds polls back until the client log is chosen; otherwise a look could use the same Logs
    // from a second thread.
    m_reading = true;
    thenQueued(QtConcurrent::run([logs] { logs->chooseClientLog(); }), this,
               [this, generation = m_generation](QFuture<void>) {
                   if (generation == m_generation)
                       m_reading = false;
               });
    // Also the limit for the game log: one last modified before this moment is ignored.
    m_started = m_clock();
    m_timer.start();
}

void FreezeWatchdog::cancel() {
    m_timer.stop();
    // A read under way is left to end; what it finds is dropped.
    ++m_generation;
    // The dropped read will not clear this itself, as its generation no longer matches.
    m_reading = false;
}

void FreezeWatchdog::poll() {
    if (!isActive() || m_reading)
        return;
    // Asked before the read is started, so a launch that has ended costs no more file access.
    if (!m_isLive()) {
        cancel();
        return;
    }
    m_reading = true;
    // The job holds its own copies of the pointer and start time and does not touch the watchdog,
    // which may be gone before the read ends.
    thenQueued(
        QtConcurrent::run([logs = m_logs, started = m_started] { return logs->look(started); }),
        this, [this, generation = m_generation](const Look& look) {
            // A result from before a cancel or a new start must neither clear the newer read's
            // flag nor report anything.
            if (generation != m_generation)
                return;
            m_reading = false;
            take(look);
        });
}

void FreezeWatchdog::take(const Look& look) {
    m_bytesRead += look.bytesRead;
    // Asked again because the launch may have ended during the read, and its logs should then
    // report nothing.
    if (!m_isLive()) {
        cancel();
        return;
    }
    // A load is tested before a freeze, so a log that shows both counts as loaded.
    if (look.clientLoaded || look.gameLoaded) {
        cancel();
        emit gameLoaded(look.clientLoaded ? LoadSource::clientLog : LoadSource::gameLog);
        return;
    }
    if (frozen(look)) {
        // Stopped before the signal, so a slot that calls start is not undone by a later cancel.
        cancel();
        emit startupFroze(m_inputs.attempt);
        return;
    }
    // The launch goes on without a watchdog once the window has passed.
    if (m_started.secsTo(m_clock()) >= m_timing.window.count())
        cancel();
}

bool FreezeWatchdog::frozen(const Look& look) const {
    // The pattern alone is not enough, since a healthy start may write it and go on. With 30
    // seconds of idle time, a log last modified at 12:00:00 counts as frozen from 12:00:30, not at
    // 12:00:29.
    return look.gameFreezes && look.gameModified.secsTo(m_clock()) >= m_timing.freezeIdle.count();
}

} // namespace hn
