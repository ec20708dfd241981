/*
 * Runs the setup sheet as a numbered series of steps, from its appearance to the stored completion
 * marker. The window's sheet state starts it afresh, the navigation actions move it through
 * setStep(), and the microphone step moves on when its onboarding ends. Most values are read live
 * from the models, whose signals are passed on as changed. The microphone permission is kept in
 * m_microphone and has to be read again whenever it may have changed, since ready() decides the
 * last step by it.
 */
#include "ui/viewmodels/setup/SetupWizardModel.h"

#include "engine/l10n/AppLanguage.h"
#include "engine/l10n/L.h"
#include "platform/core/UserDefaults.h"
#include "ui/viewmodels/CheckRows.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/LauncherStyle.h"
#include "ui/viewmodels/PickerRows.h"
#include "ui/viewmodels/ShellModel.h"
#include "ui/viewmodels/games/GamesModel.h"
#include "ui/viewmodels/settings/SettingsModel.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>

namespace hn {
// Gives back a function that calls changed on each change of the application state, not only on
// activation, as the state itself is dropped. The context object is the receiver, so Qt ends the
// connection when it is destroyed. Without a QGuiApplication nothing is connected.
SetupWizardModel::ActiveStateWatch SetupWizardModel::applicationState() {
    return [](QObject* context, std::function<void()> changed) {
        if (qGuiApp)
            connect(qGuiApp, &QGuiApplication::applicationStateChanged, context,
                    [changed = std::move(changed)](Qt::ApplicationState) { changed(); });
    };
}

SetupWizardModel::SetupWizardModel(Services services, QObject* parent)
    : QObject(parent), m_window(services.window), m_settings(services.settings),
      m_details(services.details), m_microphoneAccess(services.microphone),
      m_defaults(services.defaults),
      m_onboarding(services.microphone, std::move(services.privacyPane)),
      m_microphone(services.microphone.status()), m_stepGuard(services.window.clock()) {
    // Both ways out of the onboarding lead on: the answer is not taken from the signal but read
    // from the system status.
    connect(&m_onboarding, &MicrophoneOnboardingModel::finished, this,
            &SetupWizardModel::microphoneStepDone);
    connect(&m_onboarding, &MicrophoneOnboardingModel::later, this,
            &SetupWizardModel::microphoneStepDone);
    connect(&m_window, &ContentViewModel::sheetsChanged, this,
            &SetupWizardModel::followPresentation);
    connect(&m_window, &ContentViewModel::stateChanged, this, &SetupWizardModel::changed);
    connect(&m_window, &ContentViewModel::steamOpeningChanged, this, &SetupWizardModel::changed);
    // The onboarding is retranslated first, so whoever reacts to changed already finds its new
    // texts.
    connect(&m_window, &ContentViewModel::textsChanged, this, [this] {
        m_onboarding.retranslate();
        emit changed();
    });
    connect(&m_details, &GamesModel::changed, this, &SetupWizardModel::changed);
    connect(&m_settings, &SettingsModel::changed, this, &SetupWizardModel::changed);
    // With an empty watch, the permission is read again only when the sheet appears and when the
    // microphone step ends.
    if (services.activeState)
        services.activeState(this, [this] { refreshMicrophoneStatus(); });
    // The sheet may already be showing by now, and no signal would tell of it.
    followPresentation();
}

ShellModel& SetupWizardModel::shell() const {
    return m_window.model();
}

// Acts only when the sheet goes from hidden to shown. Another sheet signal while it stays open
// leaves the step alone, and closing it just clears m_presented, so the next opening starts at
// step 0 again.
void SetupWizardModel::followPresentation() {
    const bool shown = m_window.showSetup();
    const bool appears = shown && !m_presented;
    m_presented = shown;
    if (!appears)
        return;
    // Nothing of the window is under the new sheet's buttons, so they take
    // presses at once.
    m_microphone = m_microphoneAccess.status();
    m_onboarding.reset();
    // Set directly, since setStep(0) would start the press hold, or return without a signal when
    // the step is 0 already.
    m_step = 0;
    emit changed();
}

// Does not check the range, so the callers must pass a step that exists.
void SetupWizardModel::setStep(int step) {
    if (step == m_step)
        return;
    m_step = step;
    // For this time back, next and finish ignore presses, so the second press of a double click
    // does not act on the step that has just come up.
    m_stepGuard.holdFor(PressGuard::afterAppearing);
    // The onboarding is made anew each time its step comes up.
    if (m_step == microphoneStep)
        m_onboarding.reset();
    emit changed();
}

bool SetupWizardModel::takesStepPress() const {
    return !m_stepGuard.held();
}

// Steps count from 0 but are shown from 1: with a stepCount of 5, step 0 reads "1 / 5".
QString SetupWizardModel::counterText() const {
    return QStringLiteral("%1 / %2").arg(m_step + 1).arg(stepCount);
}

QString SetupWizardModel::title() const {
    return L(QStringLiteral("setup.title"));
}

QString SetupWizardModel::welcomeTitle() const {
    return L(QStringLiteral("setup.welcome"));
}

QString SetupWizardModel::aboutText() const {
    return L(QStringLiteral("setup.about"));
}

QString SetupWizardModel::languageLabel() const {
    return L(QStringLiteral("Alkalmazás nyelve"));
}

QVariantList SetupWizardModel::languageOptions() {
    return PickerRows::languagePickerItems();
}

int SetupWizardModel::languageIndex() const {
    return PickerRows::indexOfValue(languageOptions(),
                                    AppLanguages::rawValue(m_settings.language()));
}

QString SetupWizardModel::rendererCaption() {
    return QStringLiteral("D3DMetal + MSync • DirectX 11");
}

QString SetupWizardModel::detectTitle() const {
    return L(QStringLiteral("setup.detect"));
}

QString SetupWizardModel::requirementsText() const {
    return L(QStringLiteral("setup.requirements"));
}

QString SetupWizardModel::bottleLabel() const {
    return L(QStringLiteral("CrossOver-palack"));
}

QVariantList SetupWizardModel::bottleOptions() const {
    return PickerRows::bottlePickerOptions(m_details.bottlePaths());
}

int SetupWizardModel::bottleIndex() const {
    return PickerRows::indexOfValue(bottleOptions(), m_details.selectedBottlePath());
}

QString SetupWizardModel::bottleRefusal() const {
    return PickerRows::bottleRefusal(m_details.refusedBottlePath());
}

QString SetupWizardModel::gameLabel() const {
    return L(QStringLiteral("Játék"));
}

QVariantList SetupWizardModel::gameOptions() {
    return PickerRows::gamePickerItems();
}

int SetupWizardModel::gameIndex() const {
    return PickerRows::indexOfValue(gameOptions(), GameKinds::rawValue(shell().game()));
}

QString SetupWizardModel::chooseBottleText() const {
    return L(QStringLiteral("setup.bottle"));
}

QString SetupWizardModel::chooseGameText() const {
    return L(QStringLiteral("setup.game"));
}

QString SetupWizardModel::recheckText() const {
    return L(QStringLiteral("Újraellenőrzés"));
}

// Asks isRunning() where the settings page asks isBusy(). The latter also holds during the setup
// and would lock the wizard's own choices.
bool SetupWizardModel::locationEnabled() const {
    return !shell().isRunning();
}

QVariantList SetupWizardModel::checks() const {
    return CheckRows::of(m_details.checks(), QStringLiteral("exclamationmark.circle"));
}

QString SetupWizardModel::steamText() const {
    return L(QStringLiteral("Steam megnyitása"));
}

// Looks at the disk on each read, but QML reads again only after changed, so a file that appears
// or vanishes shows up with the next signal. A Steam start under way blocks a second one.
bool SetupWizardModel::steamEnabled() const {
    const QString path = m_details.steamPath();
    return !path.isEmpty() && QFileInfo::exists(path) && !m_window.steamOpening();
}

// Needs both the launcher's readiness and the microphone permission. The symbol, colour, texts and
// finish button of the last step all ask here, which keeps them in agreement.
bool SetupWizardModel::ready() const {
    return shell().isReady() && m_microphone == MicrophoneAuthorization::authorized;
}

QString SetupWizardModel::finalSymbol() const {
    return ready() ? QStringLiteral("checkmark.circle.fill")
                   : QStringLiteral("exclamationmark.circle");
}

QColor SetupWizardModel::finalColor() const {
    return ready() ? LauncherStyle::green() : LauncherStyle::amber();
}

QString SetupWizardModel::finalTitle() const {
    return ready() ? L(QStringLiteral("setup.ready")) : L(QStringLiteral("setup.incomplete"));
}

QString SetupWizardModel::finalDetail() const {
    return ready() ? L(QStringLiteral("setup.ready.detail"))
                   : L(QStringLiteral("setup.incomplete.detail"));
}

QString SetupWizardModel::gameCaption() const {
    return GameKinds::rawValue(shell().game()) + QStringLiteral("\nD3DMetal + MSync");
}

QString SetupWizardModel::laterText() const {
    return L(QStringLiteral("setup.later"));
}

QString SetupWizardModel::backText() const {
    return L(QStringLiteral("setup.back"));
}

QString SetupWizardModel::nextText() const {
    return L(QStringLiteral("setup.next"));
}

QString SetupWizardModel::finishText() const {
    return ready() ? L(QStringLiteral("setup.finish")) : L(QStringLiteral("setup.recheck"));
}

// Closes without writing the completion marker, so the setup does not count as completed.
void SetupWizardModel::postponeSetup() {
    if (showsNavigation())
        close();
}

void SetupWizardModel::previousSetupStep() {
    // A step past finalStep goes back as finalStep itself does: with finalStep at 4, both 4 and 5
    // lead to 3. The lower end rests on showsBack(), as nothing here stops at step 0.
    if (showsBack() && takesStepPress())
        setStep(std::min(m_step, finalStep) - 1);
}

void SetupWizardModel::nextSetupStep() {
    if (showsNext() && takesStepPress())
        setStep(m_step + 1);
}

// The button has two roles, matching finishText(): when ready it records the completion and
// closes, otherwise it returns to step 1 and has the status read again.
void SetupWizardModel::finishSetup() {
    if (!showsFinish() || !takesStepPress())
        return;
    if (ready()) {
        // Written before the sheet closes, so code that reacts to the closing finds the marker in
        // place.
        m_defaults.setValue(ContentViewModel::setupCompletedVersionKey, 1);
        close();
        return;
    }
    setStep(1);
    shell().refreshStatus();
}

// A signal that arrives when the wizard is on another step is ignored, so a late answer cannot
// move it.
void SetupWizardModel::microphoneStepDone() {
    if (m_step != microphoneStep)
        return;
    // Read before the step changes, so the signal from setStep() covers the new status as well.
    m_microphone = m_microphoneAccess.status();
    setStep(finalStep);
}

// Runs on each report of the activity watch, so it sends changed only when the permission really
// differs, for example after the user changed it in System Settings.
void SetupWizardModel::refreshMicrophoneStatus() {
    const MicrophoneAuthorization now = m_microphoneAccess.status();
    if (now == m_microphone)
        return;
    m_microphone = now;
    emit changed();
}

void SetupWizardModel::recheckEnvironment() {
    if (!locationEnabled())
        return;
    // The bottles come before the status, in the same order as the settings page's re-check.
    m_details.discoverBottles();
    shell().refreshStatus();
}

void SetupWizardModel::chooseBottle() {
    if (locationEnabled())
        m_window.callModelAction(ModelAction::chooseBottle);
}

void SetupWizardModel::chooseGameDirectory() {
    if (locationEnabled())
        m_window.callModelAction(ModelAction::chooseGameDirectory);
}

void SetupWizardModel::openSteam() {
    if (steamEnabled())
        m_window.callModelAction(ModelAction::openSteam);
}

// Not tied to locationEnabled(), so the language can change during a launch. The index relies on
// the picker rows having the order of allCases().
void SetupWizardModel::selectLanguage(int index) {
    const auto& languages = AppLanguages::allCases();
    if (index >= 0 && index < int(languages.size()))
        m_settings.setLanguage(languages[size_t(index)]);
}

void SetupWizardModel::selectBottle(int index) {
    const std::optional<QVariant> path = PickerRows::valueAt(bottleOptions(), index);
    if (path && locationEnabled())
        m_details.setSelectedBottlePath(path->toString());
}

void SetupWizardModel::selectGame(int index) {
    const auto& games = GameKinds::allCases();
    if (index >= 0 && index < int(games.size()) && locationEnabled())
        shell().setGame(games[size_t(index)]);
}

// Only lowers the window's flag. m_presented is left to followPresentation(), which follows the
// window's sheet signal.
void SetupWizardModel::close() {
    m_window.setShowSetup(false);
}

} // namespace hn
