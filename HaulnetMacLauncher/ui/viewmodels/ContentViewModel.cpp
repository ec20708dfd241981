/*
 * Holds the main window's state and decides when a user's action reaches the shell model. Launch
 * requests pass the microphone check, and when access is lacking the wish to launch is kept until
 * the microphone sheet closes. Setters ignore unchanged values and announce the rest, and closing
 * a sheet through its setter also runs that sheet's follow-up. Model changes are forwarded as
 * stateChanged after the press guards have been updated.
 */
#include "ui/viewmodels/ContentViewModel.h"

#include "engine/l10n/L.h"
#include "platform/core/UserDefaults.h"
#include "ui/app/NotificationCenter.h"
#include "ui/viewmodels/LauncherStyle.h"

#include <algorithm>
#include <utility>

namespace hn {
namespace {

const QString kMicrophoneOnboardingShown = QStringLiteral("microphoneOnboardingShown");

} // namespace

ContentViewModel::ContentViewModel(ShellModel& model, UserDefaults& defaults,
                                   MicrophoneStatusReader microphone, QVariantMap info,
                                   NotificationCenter& center, UiClock clock, QObject* parent)
    : QObject(parent), m_model(model), m_defaults(defaults), m_microphone(std::move(microphone)),
      m_clock(clock), m_versionText(versionText(info)), m_stopGuard(clock), m_steamGuard(clock) {
    // The guard hears of a new launch before any view shows its stop button.
    m_stopGuard.setShown(m_model.isRunning());
    connect(&m_model, &ShellModel::stateChanged, this, [this] {
        m_stopGuard.setShown(m_model.isRunning());
        updateSteamOpening();
    });
    // Connected after the guard's handler above: Qt calls the slots of one signal in the order
    // they were connected, so a view woken by this one finds the guard already set.
    connect(&m_model, &ShellModel::stateChanged, this, &ContentViewModel::stateChanged);
    // A new game or game folder makes the last version result stale; a new
    // game also makes the shown issue stale. Only changes count, not the
    // first value.
    connect(&m_model, &ShellModel::gameChanged, this, [this] {
        m_model.clearCompatibility();
        m_model.clearIssue();
    });
    connect(&m_model, &ShellModel::gameDirectoryChanged, this,
            [this] { m_model.clearCompatibility(); });
    connect(&center, &NotificationCenter::posted, this, &ContentViewModel::handleNotification);
    connect(this, &ContentViewModel::sheetsChanged, this, &ContentViewModel::updateSheetShown);
    // The compatibility prompt's visibility is read from the model and changes without
    // sheetsChanged, so stateChanged has to trigger the check as well.
    connect(this, &ContentViewModel::stateChanged, this, &ContentViewModel::updateSheetShown);
    m_sheetShown = sheetShown();
    m_steamTimer.setSingleShot(true);
    connect(&m_steamTimer, &QTimer::timeout, this, &ContentViewModel::updateSteamOpening);
}

bool ContentViewModel::sheetShown() const {
    return m_showSetup || m_showDiagnostics || m_showMicrophoneIntro || showCompatibilityPrompt();
}

void ContentViewModel::updateSheetShown() {
    const bool shown = sheetShown();
    if (shown == m_sheetShown)
        return;
    m_sheetShown = shown;
    emit sheetShownChanged();
}

void ContentViewModel::setPage(LauncherPage page) {
    // Cleared before the early return, so choosing the current page again also drops a part nobody
    // has taken.
    m_part.clear();
    if (page == m_page)
        return;
    m_page = page;
    emit pageChanged();
}

void ContentViewModel::showOnPage(LauncherPage page, const QString& part) {
    setPage(page);
    // Set after setPage, which would otherwise wipe it. Whoever reacts to pageChanged finds no
    // part yet; partRequested tells that it is there.
    m_part = part;
    emit partRequested();
}

QString ContentViewModel::takePart(int index) {
    // Asking with another page's index leaves the part in place for the page it is meant for.
    if (index != pageIndex())
        return {};
    return std::exchange(m_part, QString());
}

QVariantList ContentViewModel::pagesNow() {
    QVariantList list;
    for (const LauncherPageInfo& info : LauncherPages::all()) {
        list << QVariantMap{
            {QStringLiteral("id"), QString::fromLatin1(info.id)},
            {QStringLiteral("icon"), QString::fromLatin1(info.icon)},
            {QStringLiteral("title"), LauncherPages::title(info.page)},
            {QStringLiteral("shortcut"), LauncherPages::shortcut(info.page)},
        };
    }
    return list;
}

void ContentViewModel::setFollowLog(bool follow) {
    if (follow == m_followLog)
        return;
    m_followLog = follow;
    emit followLogChanged();
}

void ContentViewModel::setShowMicrophoneIntro(bool show) {
    if (show == m_showMicrophoneIntro)
        return;
    m_showMicrophoneIntro = show;
    emit sheetsChanged();
    // Runs after the flag is down and announced, so a launch started by the handler finds the
    // sheet already closed.
    if (!show)
        handleMicrophoneSheetDismiss();
}

void ContentViewModel::setShowSetup(bool show) {
    if (show == m_showSetup)
        return;
    m_showSetup = show;
    emit sheetsChanged();
    if (!show)
        m_model.setSetupActive(false);
}

void ContentViewModel::setShowDiagnostics(bool show) {
    if (show == m_showDiagnostics)
        return;
    m_showDiagnostics = show;
    emit sheetsChanged();
}

bool ContentViewModel::microphoneOnboardingShown() const {
    return m_defaults.boolValue(kMicrophoneOnboardingShown);
}

qint64 ContentViewModel::setupCompletedVersion() const {
    return m_defaults.integerValue(setupCompletedVersionKey);
}

bool ContentViewModel::microphoneAuthorized() const {
    return m_microphone() == MicrophoneStatus::authorized;
}

QString ContentViewModel::statusText() const {
    if (m_model.isRunning())
        return L(QStringLiteral("Folyamatban"));
    // Readiness is split by microphone access: a ready model without it asks for the permission,
    // and only a model that is not ready asks for setup.
    if (m_model.isReady() && microphoneAuthorized())
        return L(QStringLiteral("Indításra kész"));
    if (m_model.isReady())
        return L(QStringLiteral("Engedély szükséges"));
    return L(QStringLiteral("Beállítás szükséges"));
}

QColor ContentViewModel::statusColor() const {
    const bool ready = !m_model.isRunning() && m_model.isReady() && microphoneAuthorized();
    return ready ? LauncherStyle::green() : LauncherStyle::amber();
}

QString ContentViewModel::sidebarStatusText() const {
    return m_model.isRunning() ? L(QStringLiteral("Játékfolyamat aktív"))
                               : L(QStringLiteral("Beépített konzol"));
}

QString ContentViewModel::versionText(const QVariantMap& info) {
    const QVariant version = info.value(QStringLiteral("CFBundleShortVersionString"));
    const QVariant channel = info.value(QStringLiteral("HNXReleaseChannel"));
    // Both values count only when they are strings, and the channel must match exactly. "2.0" with
    // "beta" gives "v2.0 BETA", while a number as the version gives "v1.4.4".
    const bool isText = version.typeId() == QMetaType::QString;
    const bool beta =
        channel.typeId() == QMetaType::QString && channel.toString() == QLatin1String("beta");
    return QStringLiteral("v") + (isText ? version.toString() : QStringLiteral("1.4.4")) +
           (beta ? QStringLiteral(" BETA") : QString());
}

void ContentViewModel::requestLaunch() {
    if (microphoneAuthorized()) {
        m_model.launchHaulnet();
        return;
    }
    // Remembered before the sheet opens, because its dismiss handler reads the flag. It is
    // announced separately since setShowMicrophoneIntro returns early when the sheet is already
    // up.
    m_launchAfterPermission = true;
    emit sheetsChanged();
    setShowMicrophoneIntro(true);
}

void ContentViewModel::callModelAction(ModelAction action) {
    if (action == ModelAction::stopBottle && m_stopGuard.held())
        return;
    if (action == ModelAction::openSteam) {
        if (m_steamGuard.held())
            return;
        // Held before the model runs: what it reports while starting Steam
        // already finds the opening under way.
        m_steamGuard.holdFor(steamOpeningTime);
        updateSteamOpening();
    }
    m_model.perform(action);
}

void ContentViewModel::updateSteamOpening() {
    const bool opening = m_steamGuard.held();
    // Started again with the time still left, so state changes during the opening do not lengthen
    // it, and a timer that fires a little early only waits out the rest. The lower bound of 1
    // keeps the interval above zero.
    if (opening)
        m_steamTimer.start(std::max(m_steamGuard.remaining(), PressGuard::Duration(1)));
    if (opening == m_steamOpening)
        return;
    m_steamOpening = opening;
    emit steamOpeningChanged();
}

// The status is refreshed before appeared() goes out. An unfinished setup ends the method early,
// so the microphone sheet is not offered in the same appearance.
void ContentViewModel::handleAppear() {
    m_model.refreshStatus();
    emit appeared();
    if (setupCompletedVersion() < 1) {
        // Its choices would reach under a running launch, which keeps what it was started
        // with; the setup comes at the first appearance after the launch.
        if (m_model.isRunning())
            return;
        m_model.setSetupActive(true);
        setShowSetup(true);
        return;
    }
    // Offered unasked only while the system has no decision and the sheet has never been
    // dismissed; a launch request can still open it later.
    if (!microphoneOnboardingShown() && m_microphone() == MicrophoneStatus::notDetermined)
        setShowMicrophoneIntro(true);
}

void ContentViewModel::windowShown() {
    // The flag is taken and cleared in one step, so showing a window that was not closed does
    // nothing.
    if (std::exchange(m_closed, false))
        handleAppear();
}

void ContentViewModel::dismissCompatibilityPrompt() {
    // The prompt's own buttons clear the pending result before the sheet
    // goes; only a dismissal with the result still parked cancels the launch.
    if (m_model.hasPendingCompatibility())
        m_model.cancelCompatibilityLaunch(true);
}

void ContentViewModel::microphoneFinished() {
    setShowMicrophoneIntro(false);
}

void ContentViewModel::microphoneLater() {
    // Must be cleared before the sheet closes: closing runs the dismiss handler at once, which
    // would launch if the flag were still set and access had been granted.
    m_launchAfterPermission = false;
    emit sheetsChanged();
    setShowMicrophoneIntro(false);
}

void ContentViewModel::handleMicrophoneSheetDismiss() {
    m_defaults.setValue(kMicrophoneOnboardingShown, true);
    // Cleared before the launch, so one request leads to at most one launch. When access is still
    // missing the request is dropped, not kept for the next dismissal.
    const bool launch = std::exchange(m_launchAfterPermission, false);
    emit sheetsChanged();
    if (launch && microphoneAuthorized())
        m_model.launchHaulnet();
}

void ContentViewModel::handleShowAdvanced() {
    setPage(LauncherPage::settings);
}

void ContentViewModel::handleQuickLaunch(const QVariant& object) {
    // The payload has to hold exactly a GameKind; other types are ignored without conversion.
    if (object.metaType() != QMetaType::fromType<GameKind>())
        return;
    if (m_model.isBusy() || m_showDiagnostics || m_showMicrophoneIntro)
        return;
    // requestLaunch takes no game, so the choice has to be in the model before it runs.
    m_model.setGame(object.value<GameKind>());
    setPage(LauncherPage::games);
    requestLaunch();
}

void ContentViewModel::handleNotification(const QString& name, const QVariant& object) {
    if (name == Notifications::launcherQuickLaunch)
        handleQuickLaunch(object);
    else if (name == Notifications::showLauncherAdvanced)
        handleShowAdvanced();
}

void ContentViewModel::retranslate() {
    // The cached entries are rebuilt before textsChanged, since bindings read them in answer to
    // it. stateChanged follows for the status texts, which notify through that signal.
    m_pages = pagesNow();
    emit textsChanged();
    emit stateChanged();
}

} // namespace hn
