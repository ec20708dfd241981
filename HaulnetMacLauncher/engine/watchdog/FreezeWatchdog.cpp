#include "engine/watchdog/FreezeWatchdog.h"

#include "engine/core/StrictUtf8.h"
#include "engine/privacy/DiagnosticPrivacy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace hn {
namespace {

// What the file holds from byte `offset` on; none when it cannot be read.
std::optional<QByteArray> readFrom(const QString& path, qint64 offset = 0) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return std::nullopt;
    return file.readAll();
}

bool containsAny(const QString& text, const QStringList& markers) {
    for (const QString& marker : markers)
        if (text.contains(marker))
            return true;
    return false;
}

} // namespace

FreezeWatchdog::FreezeWatchdog(Inputs inputs, std::function<bool()> isLive, Clock clock,
                               Timing timing, QObject* parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_isLive(std::move(isLive)),
      m_clock(std::move(clock)), m_timing(timing) {
    m_timer.setInterval(m_timing.pollInterval);
    connect(&m_timer, &QTimer::timeout, this, &FreezeWatchdog::poll);
}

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
        if (!newest || DiagnosticPrivacy::modifiedEarlier(*newest, entry.filePath()))
            newest = entry.filePath();
    }
    return newest;
}

void FreezeWatchdog::start() {
    m_clientLog = newestClientLog(m_inputs.clientLogDirectory);
    m_clientOffset = 0;
    if (m_clientLog) {
        QFile log(*m_clientLog);
        if (log.open(QIODevice::ReadOnly))
            m_clientOffset = log.size();
    }
    m_started = m_clock();
    m_timer.start();
}

void FreezeWatchdog::cancel() {
    m_timer.stop();
}

void FreezeWatchdog::poll() {
    if (!m_isLive()) {
        cancel();
        return;
    }
    if (clientLogShowsLoad()) {
        cancel();
        emit gameLoaded(LoadSource::clientLog);
        return;
    }
    switch (readGameLog()) {
    case GameLog::loaded:
        cancel();
        emit gameLoaded(LoadSource::gameLog);
        return;
    case GameLog::frozen:
        cancel();
        emit startupFroze(m_inputs.attempt);
        return;
    case GameLog::nothing:
        break;
    }
    // The launch goes on without a watchdog once the window has passed.
    if (m_started.secsTo(m_clock()) >= m_timing.window.count())
        cancel();
}

bool FreezeWatchdog::clientLogShowsLoad() const {
    if (!m_clientLog)
        return false;
    // Only what the client wrote after the start is read.
    const auto gained = readFrom(*m_clientLog, m_clientOffset);
    if (!gained || gained->isEmpty())
        return false;
    const auto text = strictUtf8(*gained);
    return text && containsAny(*text, clientLogMarkers());
}

FreezeWatchdog::GameLog FreezeWatchdog::readGameLog() const {
    const QFileInfo info(m_inputs.gameLogPath);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    // A log from before this attempt says nothing about it.
    if (!modified.isValid() || modified < m_started)
        return GameLog::nothing;
    const auto content = readFrom(m_inputs.gameLogPath);
    const auto text = content ? strictUtf8(*content) : std::nullopt;
    if (!text)
        return GameLog::nothing;
    if (containsAny(*text, gameLogMarkers()))
        return GameLog::loaded;
    if (text->contains(freezePattern()) &&
        modified.secsTo(m_clock()) >= m_timing.freezeIdle.count())
        return GameLog::frozen;
    return GameLog::nothing;
}

} // namespace hn
