/*
 * Follows one launch attempt at a time from begin to finish and mirrors the result in the defaults
 * store. Console text passed to append feeds two bounded logs, one for failure reports and one for
 * spotting stage markers, and a marker moves the open session to its stage. Finishing turns the
 * open session into the latest one, adds it to the history if that is kept, and for a failure
 * captures a redacted report first. Nearly all changes end in persist, which rewrites all four
 * records together. Construction loads the stored records and then closes a session left open by
 * the previous run.
 */
#include "engine/session/SessionActivity.h"

#include "engine/privacy/DiagnosticPrivacy.h"
#include "platform/core/Bundle.h"
#include "platform/core/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>

namespace hn {
namespace {

// These names are the link to records already stored; under a changed name the old values would no
// longer be found.
const QString keepHistoryKey = QStringLiteral("keepSessionHistory");
const QString activeKey = QStringLiteral("session.active");
const QString latestKey = QStringLiteral("session.latest");
const QString historyKey = QStringLiteral("session.history");
const QString failureKey = QStringLiteral("session.failure");

const QString startingMarker = QStringLiteral("Starting game");
const QString updatingMarker = QStringLiteral("Updating mod files");

// Missing data, text that is no JSON object and a record its own fromJson refuses all give none,
// so a damaged record reads like an absent one.
template <typename Record>
std::optional<Record> readRecord(UserDefaults& defaults, const QString& key) {
    const auto data = defaults.dataValue(key);
    if (!data)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject())
        return std::nullopt;
    return Record::fromJson(document.object());
}

// The stored history, or an empty one when any entry is unreadable.
QList<PlaySession> readHistory(UserDefaults& defaults) {
    const auto data = defaults.dataValue(historyKey);
    if (!data)
        return {};
    // Text that does not parse gives a document whose array is empty, and so an empty history.
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    QList<PlaySession> sessions;
    for (const QJsonValue& entry : document.array()) {
        const auto session = PlaySession::fromJson(entry);
        if (!session)
            return {};
        sessions.append(*session);
    }
    return sessions;
}

// The stored form of a record; an invalid value (a removal) when there is none.
template <typename Record> QVariant recordValue(const std::optional<Record>& record) {
    if (!record)
        return {};
    return QJsonDocument(record->toJson()).toJson(QJsonDocument::Compact);
}

} // namespace

QString SessionActivity::bundleVersion() {
    const QVariant version = Bundle::main().infoValue(QStringLiteral("CFBundleShortVersionString"));
    // A missing entry or one of another type falls back to the fixed word.
    return version.typeId() == QMetaType::QString ? version.toString()
                                                  : QStringLiteral("development");
}

QString SessionActivity::hostSystemVersion() {
    return QSysInfo::prettyProductName();
}

QString SessionActivity::defaultHome() {
    return DiagnosticPrivacy::defaultHome();
}

SessionActivity::SessionActivity(QObject* parent)
    : SessionActivity(UserDefaults::standard(), Environment{}, parent) {}

SessionActivity::SessionActivity(UserDefaults& defaults, Environment environment, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_environment(std::move(environment)) {
    // Loading comes first because recovery ends in persist, which writes all four records from the
    // members; with the members still empty it would wipe the stored history and failure.
    load();
    recoverInterrupted();
}

void SessionActivity::load() {
    m_keepHistory = m_defaults.boolValue(keepHistoryKey);
    m_latest = readRecord<PlaySession>(m_defaults, latestKey);
    m_failure = readRecord<FailureReport>(m_defaults, failureKey);
    // With history off the list stays empty. A stored list longer than the limit is cut to its
    // first 30 entries, which are the newest.
    if (m_keepHistory)
        m_history = readHistory(m_defaults).mid(0, historyLimit);
}

void SessionActivity::recoverInterrupted() {
    auto open = readRecord<PlaySession>(m_defaults, activeKey);
    if (!open)
        return;
    // The previous run ended while this attempt was open.
    open->stage = LaunchStage::interrupted;
    // The real end is unknown, so the time of this start stands in, and playSeconds gives none for
    // this stage.
    open->ended = m_environment.now();
    m_latest = open;
    if (m_keepHistory)
        pushHistory(*open);
    // No session is open now, so this one write moves it from "active" to "latest".
    persist();
}

void SessionActivity::setKeepHistory(bool keep) {
    // Turning history on writes just the flag, and sessions are added from the next one that ends.
    // Turning it off clears the list and stores the flag and the empty list in one write, so the
    // store never holds the flag off beside old entries.
    m_keepHistory = keep;
    emit keepHistoryChanged();
    if (keep) {
        m_defaults.setValue(keepHistoryKey, keep);
        return;
    }
    m_history.clear();
    emit historyChanged();
    persist({{keepHistoryKey, keep}});
}

void SessionActivity::begin(GameKind game, std::optional<QDateTime> at) {
    // One time serves both sessions: an attempt still open ends as cancelled at the moment the new
    // one starts, so the two never overlap.
    const QDateTime start = at.value_or(m_environment.now());
    if (m_current)
        finish(LaunchStage::cancelled, std::nullopt, start);
    m_recentLog.clear();
    m_stageLog.clear();
    PlaySession session;
    session.game = GameKinds::rawValue(game);
    session.started = start;
    m_current = session;
    emit currentChanged();
    persist();
}

void SessionActivity::transition(LaunchStage stage) {
    // Repeating the current stage costs no signal and no write. This matters because detectStage
    // asks again for each piece while a marker remains in the stage log.
    if (!m_current || m_current->stage == stage)
        return;
    m_current->stage = stage;
    emit currentChanged();
    persist();
}

void SessionActivity::append(const QString& text) {
    if (!m_current)
        return;
    m_recentLog.append(text);
    // Detection sees the new piece beside the kept log, so the piece joins that log only
    // afterwards. Once loaded, console text no longer changes the stage.
    if (!m_current->loaded)
        detectStage(text);
    m_stageLog.append(text);
}

void SessionActivity::detectStage(const QString& piece) {
    // Over the kept stage log and the whole new piece: a marker split across pieces is
    // found, and so is one followed by more than the bound within one large piece.
    if (m_stageLog.containsFollowedBy(piece, startingMarker))
        transition(LaunchStage::starting);
    else if (m_stageLog.containsFollowedBy(piece, updatingMarker))
        transition(LaunchStage::updating);
}

void SessionActivity::loaded(std::optional<QDateTime> at) {
    // The first load time stands; later calls change nothing.
    if (!m_current || m_current->loaded)
        return;
    // Set before the transition, so the write made on the stage change stores the time as well.
    m_current->loaded = at.value_or(m_environment.now());
    emit currentChanged();
    transition(LaunchStage::playing);
}

void SessionActivity::retry() {
    // Otherwise the starting marker of the frozen run would match again on the next piece and move
    // the stage on too early. The recent log is kept, so a report covers the runs before the
    // restart too.
    m_stageLog.clear();
    if (m_current) {
        ++m_current->retries;
        ++m_current->errors;
        emit currentChanged();
    }
    transition(LaunchStage::steam);
}

void SessionActivity::finish(LaunchStage stage, std::optional<QString> reason,
                             std::optional<QDateTime> at) {
    if (!m_current)
        return;
    if (stage == LaunchStage::failed) {
        ++m_current->errors;
        // Still open and running: the report names the stage that failed.
        capture(reason.value_or(QStringLiteral("unexpected")));
    }
    // A copy gets the end and final stage, and m_current is reset only after the copy is in latest
    // and history. The write comes last and moves the session in the store in one step.
    PlaySession ended = *m_current;
    ended.ended = at.value_or(m_environment.now());
    ended.stage = stage;
    m_latest = ended;
    if (m_keepHistory)
        pushHistory(ended);
    m_current.reset();
    emit currentChanged();
    emit latestChanged();
    persist();
}

void SessionActivity::pushHistory(const PlaySession& session) {
    // Newest first, so cutting at the limit drops the oldest: adding to 30 entries removes the
    // last one.
    m_history.prepend(session);
    if (m_history.size() > historyLimit)
        m_history.resize(historyLimit);
    emit historyChanged();
}

void SessionActivity::capture(const QString& reason) {
    // After an attempt has ended, the report describes the latest session with its final stage.
    // With neither session there is nothing to report.
    const std::optional<PlaySession>& session = m_current ? m_current : m_latest;
    if (!session)
        return;
    FailureReport report;
    report.date = m_environment.now();
    report.game = session->game;
    report.stage = session->stage;
    report.reason = reason;
    // The whole assembled text is redacted, log and reason included, before it is kept, signalled
    // or stored.
    report.text = DiagnosticPrivacy::redact(reportText(*session, reason), m_environment.home);
    m_failure = report;
    emit failureChanged();
    persist();
}

// Takes the log from m_recentLog, which begin clears and finish does not, so a report made after
// the end still carries that attempt's text.
QString SessionActivity::reportText(const PlaySession& session, const QString& reason) const {
    return QString::fromUtf8("Haulnet Mac Launcher \u2014 failure report\nVersion: ") +
           m_environment.applicationVersion + QStringLiteral("\nGame: ") + session.game +
           QStringLiteral("\nStage: ") + LaunchStages::rawValue(session.stage) +
           QStringLiteral("\nReason: ") + reason + QStringLiteral("\nRetries: ") +
           QString::number(session.retries) + QStringLiteral("\nmacOS: ") +
           m_environment.systemVersion +
           QStringLiteral("\nGraphics: D3DMetal + MSync / DX11\n\n--- Current attempt log "
                          "(bounded, redacted) ---\n") +
           m_recentLog.text();
}

// Forgets the latest session along with the list; an open session and the failure report stay.
void SessionActivity::clearHistory() {
    m_history.clear();
    m_latest.reset();
    emit historyChanged();
    emit latestChanged();
    persist();
}

void SessionActivity::clearFailure() {
    m_failure.reset();
    emit failureChanged();
    persist();
}

void SessionActivity::persist(QVariantMap also) {
    QJsonArray sessions;
    for (const PlaySession& session : m_history)
        sessions.append(session.toJson());
    // One write of the store: a session moves between the records all at once, so the
    // launcher ended at any moment leaves it in one of them.
    also.insert(activeKey, recordValue(m_current));
    // The four records are inserted after the caller's keys and would replace an entry of the same
    // name in `also`.
    also.insert(latestKey, recordValue(m_latest));
    also.insert(historyKey, QJsonDocument(sessions).toJson(QJsonDocument::Compact));
    also.insert(failureKey, recordValue(m_failure));
    m_defaults.setValues(also);
}

} // namespace hn
