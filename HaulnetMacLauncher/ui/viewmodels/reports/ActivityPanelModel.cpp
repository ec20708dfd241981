/*
 * Presents the session activity to the view: the attempt under way with its stage chips and
 * running time, the latest attempt, the history, and the failure report. Changes in the activity
 * arrive at activityChanged(), which runs or stops the ticker and emits the signals on which the
 * view reads the values again. Clearing takes two steps, a request and a confirmation. Reports are
 * opened through open() and closed through closeReport(), which share m_report and m_reportShown.
 */
#include "ui/viewmodels/reports/ActivityPanelModel.h"

#include "engine/l10n/L.h"
#include "engine/session/SessionActivity.h"
#include "ui/viewmodels/reports/SessionRow.h"

namespace hn {
namespace {

// The stages an attempt under way passes, as its chips show them.
constexpr LaunchStage kChipStages[] = {LaunchStage::checking, LaunchStage::steam,
                                       LaunchStage::updating, LaunchStage::starting,
                                       LaunchStage::playing};

} // namespace

ActivityPanelModel::ActivityPanelModel(Services services, QObject* parent)
    : QObject(parent), m_activity(services.activity), m_panels(services.panels),
      m_sender(std::move(services.sender)), m_now(std::move(services.now)) {
    // One loop can connect them all because the five signals have the same signature; one with
    // other parameters would need its own connect.
    for (auto signal : {&SessionActivity::currentChanged, &SessionActivity::latestChanged,
                        &SessionActivity::historyChanged, &SessionActivity::failureChanged,
                        &SessionActivity::keepHistoryChanged})
        connect(&m_activity, signal, this, &ActivityPanelModel::activityChanged);
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &ActivityPanelModel::elapsedChanged);
    // Picks up an attempt that is already under way when the panel is made, so that the ticker
    // starts without waiting for a signal.
    activityChanged();
}

ActivityPanelModel::~ActivityPanelModel() {
    // The report is a child of this model, but QObject deletes its children after the members here
    // are destroyed. Deleting it now ends it while m_sender and m_panels, from which it was made,
    // still exist. Deleting null is harmless when no report was opened.
    delete m_report.data();
}

QString ActivityPanelModel::title() const {
    return L(QStringLiteral("activity.title"));
}

bool ActivityPanelModel::hasCurrent() const {
    return m_activity.current().has_value();
}

QString ActivityPanelModel::currentGame() const {
    return hasCurrent() ? m_activity.current()->game : QString();
}

// The full row of chips is returned even without an attempt; then none is marked current. The same
// holds for a stage that is not in kChipStages.
QVariantList ActivityPanelModel::chips() const {
    const std::optional<PlaySession>& current = m_activity.current();
    QVariantList list;
    for (LaunchStage each : kChipStages)
        list << QVariantMap{{QStringLiteral("id"), LaunchStages::rawValue(each)},
                            {QStringLiteral("text"), LaunchStages::title(each)},
                            {QStringLiteral("current"), current && current->stage == each}};
    return list;
}

QString ActivityPanelModel::elapsedText() const {
    if (!hasCurrent())
        return {};
    return L(QStringLiteral("activity.elapsed")) +
           SessionRow::elapsed(m_activity.current()->started, m_now());
}

QString ActivityPanelModel::captureText() const {
    return L(QStringLiteral("report.capture"));
}

// The latest attempt gives way to the one under way. latest() does not apply this rule itself, so
// the view has to ask here first.
bool ActivityPanelModel::hasLatest() const {
    return !hasCurrent() && m_activity.latest().has_value();
}

QVariantMap ActivityPanelModel::latest() const {
    return m_activity.latest() ? SessionRow::toMap(*m_activity.latest(), m_now()) : QVariantMap();
}

QString ActivityPanelModel::emptyText() const {
    return L(QStringLiteral("activity.empty"));
}

bool ActivityPanelModel::keepHistory() const {
    return m_activity.keepHistory();
}

// Emits nothing itself: the change comes back through keepHistoryChanged to activityChanged().
void ActivityPanelModel::setKeepHistory(bool keep) {
    m_activity.setKeepHistory(keep);
}

QString ActivityPanelModel::historyText() const {
    return L(QStringLiteral("activity.history"));
}

QString ActivityPanelModel::privacyText() const {
    return L(QStringLiteral("activity.privacy"));
}

bool ActivityPanelModel::showsHistory() const {
    return m_activity.keepHistory() && !m_activity.history().isEmpty();
}

QString ActivityPanelModel::previousText() const {
    return L(QStringLiteral("activity.previous"));
}

QVariantList ActivityPanelModel::history() const {
    QVariantList rows;
    if (!showsHistory())
        return rows;
    // Read once, so that all rows are measured against the same moment.
    const QDateTime now = m_now();
    for (const PlaySession& session : m_activity.history())
        rows << SessionRow::toMap(session, now);
    return rows;
}

bool ActivityPanelModel::hasFailure() const {
    return m_activity.failure().has_value();
}

QString ActivityPanelModel::lastReportText() const {
    return L(QStringLiteral("report.last"));
}

QString ActivityPanelModel::clearText() const {
    return L(QStringLiteral("activity.clear"));
}

QString ActivityPanelModel::clearHelp() const {
    return L(QStringLiteral("activity.clear.help"));
}

QString ActivityPanelModel::cancelText() const {
    return L(QStringLiteral("common.cancel"));
}

QString ActivityPanelModel::confirmClearText() const {
    return L(QStringLiteral("Törlés"));
}

void ActivityPanelModel::capture() {
    if (!hasCurrent())
        return;
    m_activity.capture(QLatin1String(userReportedReason));
    // capture() returns nothing, so the report is taken from failure(); if that is empty, open()
    // does nothing.
    open(m_activity.failure());
}

void ActivityPanelModel::openLastReport() {
    open(m_activity.failure());
}

void ActivityPanelModel::requestClear() {
    if (!clearEnabled() || m_confirmingClear)
        return;
    m_confirmingClear = true;
    emit changed();
}

void ActivityPanelModel::cancelClear() {
    if (!m_confirmingClear)
        return;
    m_confirmingClear = false;
    emit changed();
}

void ActivityPanelModel::confirmClear() {
    if (!m_confirmingClear)
        return;
    // Lowered before the clearing, because signals from the activity lead to changed() and the
    // view must not find the question still open then.
    m_confirmingClear = false;
    // An attempt that began while the question was open is left alone.
    if (clearEnabled()) {
        m_activity.clearHistory();
        m_activity.clearFailure();
    }
    emit changed();
}

void ActivityPanelModel::retranslate() {
    emit textsChanged();
    emit changed();
    emit elapsedChanged();
    // A closed report is kept until the next one replaces it, so it is translated too.
    if (m_report)
        m_report->retranslate();
}

void ActivityPanelModel::open(const std::optional<FailureReport>& report) {
    // While a report is shown, another one does not replace it.
    if (!report || m_reportShown)
        return;
    // The previous report may still be in use by the view or by a running handler, so it is
    // deleted later, from the event loop.
    if (m_report)
        m_report->deleteLater();
    m_report = new FailureReportModel(*report, m_sender, m_panels, this);
    connect(m_report, &FailureReportModel::closeRequested, this, &ActivityPanelModel::closeReport);
    m_reportShown = true;
    emit reportChanged();
}

void ActivityPanelModel::closeReport() {
    if (!m_reportShown)
        return;
    // Only the flag changes; the report object stays alive for a view that is still letting go of
    // it.
    m_reportShown = false;
    emit reportChanged();
}

void ActivityPanelModel::activityChanged() {
    // Starting a running QTimer restarts its interval, so without the isActive() check activity
    // signals less than a second apart would keep putting off the tick.
    if (hasCurrent() && !m_ticker.isActive())
        m_ticker.start();
    else if (!hasCurrent())
        m_ticker.stop();
    emit changed();
    // Sent when an attempt ends as well, so that the time text is read again and becomes empty.
    emit elapsedChanged();
}

} // namespace hn
