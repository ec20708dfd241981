/*
 * Feeds the settings page from the window, shell, game details and settings models, and passes the
 * user's choices back to them. Signals from these models lead to refresh(), which builds a map of
 * the page's changeable values and sends changed only when it differs from the last one. The
 * getters read the models live; checks() alone also looks at the stored map. The actions test
 * their index or enable rule, then call a model, and the page follows through that model's
 * signals.
 */
#include "ui/viewmodels/settings/SettingsPageModel.h"

#include "engine/core/GameKind.h"
#include "engine/graphics/CompatibilityProfile.h"
#include "engine/l10n/AppLanguage.h"
#include "engine/l10n/L.h"
#include "ui/viewmodels/CheckRows.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/LauncherStyle.h"
#include "ui/viewmodels/PathLines.h"
#include "ui/viewmodels/PickerRows.h"
#include "ui/viewmodels/games/GamesModel.h"
#include "ui/viewmodels/settings/SettingsModel.h"

namespace hn {
SettingsPageModel::SettingsPageModel(Services services, QObject* parent)
    : QObject(parent), m_window(services.window), m_settings(services.settings),
      m_details(services.details) {
    // The window forwards the model's state and the language changes.
    connect(&m_window, &ContentViewModel::stateChanged, this, &SettingsPageModel::refresh);
    // One action may set off several of these signals. They can all share refresh(), since it
    // stays silent when the values come out the same.
    connect(&m_window, &ContentViewModel::textsChanged, this, &SettingsPageModel::refresh);
    connect(&m_window.model(), &ShellModel::gameChanged, this, &SettingsPageModel::refresh);
    connect(&m_window.model(), &ShellModel::gameDirectoryChanged, this,
            &SettingsPageModel::refresh);
    connect(&m_details, &GamesModel::changed, this, &SettingsPageModel::refresh);
    connect(&m_settings, &SettingsModel::changed, this, &SettingsPageModel::refresh);
    // Taken last, because checks() reads m_shown. Here the map is still empty, so the first rows
    // are built against an empty list.
    m_shown = snapshot();
}

// Holds each property declared with NOTIFY changed. A new property of that kind has to be added
// here too, or a change of it alone would never reach QML. The constant ones (language and game
// options, graphics text) stay out.
QVariantMap SettingsPageModel::snapshot() const {
    return {
        {QStringLiteral("texts"), texts()},
        {QStringLiteral("languageIndex"), languageIndex()},
        {QStringLiteral("gameIndex"), gameIndex()},
        {QStringLiteral("bottleOptions"), bottleOptions()},
        {QStringLiteral("bottleIndex"), bottleIndex()},
        {QStringLiteral("bottleRefusal"), bottleRefusal()},
        {QStringLiteral("folderText"), folderText()},
        {QStringLiteral("folderHint"), folderHint()},
        {QStringLiteral("desktopText"), desktopText()},
        {QStringLiteral("checks"), checks()},
        {QStringLiteral("locationEnabled"), locationEnabled()},
        {QStringLiteral("recheckEnabled"), recheckEnabled()},
    };
}

void SettingsPageModel::refresh() {
    QVariantMap now = snapshot();
    if (now == m_shown)
        return;
    // Stored before the signal: a slot that reads checks() then builds on the new rows, and a
    // refresh() started from a slot compares with the new state.
    m_shown = std::move(now);
    emit changed();
}

// The texts go through L() at each call instead of being kept, so after a language change the map
// differs from the stored one and refresh() reports it.
QVariantMap SettingsPageModel::texts() const {
    return {
        {QStringLiteral("title"), L(QStringLiteral("Beállítások"))},
        {QStringLiteral("subtitle"), L(QStringLiteral("Nyelv, játék és CrossOver-beállítások."))},
        {QStringLiteral("language"), L(QStringLiteral("Alkalmazás nyelve"))},
        {QStringLiteral("languagePicker"), L(QStringLiteral("Nyelv"))},
        {QStringLiteral("languageHelp"),
         L(QStringLiteral("A nyelvváltás azonnali; a választást megjegyezzük."))},
        {QStringLiteral("languageNote"),
         L(QStringLiteral("A macOS saját párbeszédablakai a rendszer nyelvét követhetik."))},
        {QStringLiteral("location"), L(QStringLiteral("Játék és telepítési hely"))},
        {QStringLiteral("game"), L(QStringLiteral("Kiválasztott játék"))},
        {QStringLiteral("gamePicker"), L(QStringLiteral("Játék"))},
        {QStringLiteral("bottle"), L(QStringLiteral("CrossOver-palack"))},
        {QStringLiteral("bottleHelp"),
         L(QStringLiteral("A Windowsos Steamet tartalmazó környezet."))},
        {QStringLiteral("bottlePicker"), L(QStringLiteral("CrossOver-palack"))},
        {QStringLiteral("browse"), L(QStringLiteral("Tallózás…"))},
        {QStringLiteral("folder"), L(QStringLiteral("Játék mappája"))},
        {QStringLiteral("reset"), L(QStringLiteral("Automatikus játékmappa visszaállítása"))},
        {QStringLiteral("msync"), L(QStringLiteral("MSync: be"))},
        {QStringLiteral("valuesNote"),
         L(QStringLiteral(
             "A launcher ezeket a kompatibilitási értékeket automatikusan alkalmazza."))},
        {QStringLiteral("checks"), L(QStringLiteral("Rendszerellenőrzés"))},
        {QStringLiteral("recheck"), L(QStringLiteral("Újraellenőrzés"))},
        {QStringLiteral("dataFolder"), L(QStringLiteral("Alkalmazásadatok"))},
        {QStringLiteral("microphone"), L(QStringLiteral("Mikrofonengedély"))},
    };
}

QVariantList SettingsPageModel::languageOptions() {
    return PickerRows::languagePickerItems();
}

int SettingsPageModel::languageIndex() const {
    return PickerRows::indexOfValue(languageOptions(),
                                    AppLanguages::rawValue(m_settings.language()));
}

QVariantList SettingsPageModel::gameOptions() {
    return PickerRows::gamePickerItems();
}

int SettingsPageModel::gameIndex() const {
    return PickerRows::indexOfValue(gameOptions(), GameKinds::rawValue(m_window.model().game()));
}

QVariantList SettingsPageModel::bottleOptions() const {
    return PickerRows::bottlePickerOptions(m_details.bottlePaths());
}

// Searches a list built from the bottle paths of this moment, so the index fits bottleOptions()
// only until the paths change. Both are therefore announced by the same signal.
int SettingsPageModel::bottleIndex() const {
    return PickerRows::indexOfValue(bottleOptions(), m_details.selectedBottlePath());
}

QString SettingsPageModel::bottleRefusal() const {
    return PickerRows::bottleRefusal(m_details.refusedBottlePath());
}

QString SettingsPageModel::folderText() const {
    const QString folder = m_details.gameDirectory();
    return folder.isEmpty() ? L(QStringLiteral("Nincs kiválasztva")) : folder;
}

QString SettingsPageModel::folderHint() const {
    return m_details.gameDirectory();
}

QString SettingsPageModel::folderLines(const QString& text, int lineCharacters) {
    return PathLines::twoLines(text, lineCharacters);
}

// Not passed through L(), which lets the property be CONSTANT.
QString SettingsPageModel::graphicsText() {
    return QStringLiteral("DX11 / ") + CompatibilityProfile::graphicsName;
}

QString SettingsPageModel::desktopText() const {
    return QStringLiteral("Wine Desktop: ") + m_settings.desktopSize();
}

// Hands the rows last shown to CheckRows together with the fresh ones. snapshot() calls this while
// m_shown still holds the previous state, which is what makes the comparison possible.
QVariantList SettingsPageModel::checks() const {
    return CheckRows::keepingShown(
        m_shown.value(QStringLiteral("checks")).toList(),
        CheckRows::of(m_details.checks(), QStringLiteral("exclamationmark.circle.fill")));
}

bool SettingsPageModel::locationEnabled() const {
    // Not only while a launch runs: a game or bottle changed under a parked
    // version decision or an update would go on with a state checked for
    // another.
    return !m_window.model().isBusy();
}

// Asks isRunning() and not isBusy(), so a re-check can remain possible while the location controls
// are locked.
bool SettingsPageModel::recheckEnabled() const {
    return !m_window.model().isRunning();
}

// The index counts allCases(), while the picker shows languagePickerItems(); the two must keep the
// same order, or a row would set another language than it shows.
void SettingsPageModel::chooseLanguage(int index) {
    const auto& languages = AppLanguages::allCases();
    // With three languages, 0 to 2 pass, while -1 and 3 are ignored. The test must come before the
    // cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= int(languages.size()))
        return;
    m_settings.setLanguage(languages[size_t(index)]);
}

// Relies on gamePickerItems() having the order of allCases(), as chooseLanguage() does for the
// languages.
void SettingsPageModel::chooseGame(int index) {
    const auto& games = GameKinds::allCases();
    if (!locationEnabled() || index < 0 || index >= int(games.size()))
        return;
    m_window.model().setGame(games[size_t(index)]);
}

// The row is looked up in the list as it is now, and the value it carries is used, not its
// position. Picking the bottle already selected stops here, so the model is not set again. The
// test of path has to stand before its use.
void SettingsPageModel::chooseBottleOption(int index) {
    const std::optional<QVariant> path = PickerRows::valueAt(bottleOptions(), index);
    if (!locationEnabled() || !path || path->toString() == m_details.selectedBottlePath())
        return;
    m_details.setSelectedBottlePath(path->toString());
}

void SettingsPageModel::chooseBottle() {
    if (locationEnabled())
        m_window.callModelAction(ModelAction::chooseBottle);
}

void SettingsPageModel::chooseGameDirectory() {
    if (locationEnabled())
        m_window.callModelAction(ModelAction::chooseGameDirectory);
}

void SettingsPageModel::resetGameDirectory() {
    if (locationEnabled())
        m_window.callModelAction(ModelAction::resetGameDirectory);
}

void SettingsPageModel::recheck() {
    if (!recheckEnabled())
        return;
    // The bottles first: the checks read the selected bottle.
    m_details.discoverBottles();
    m_window.model().refreshStatus();
}

// Has no enable rule, so the folder can be opened during a launch or an update too.
void SettingsPageModel::openDataFolder() {
    m_window.callModelAction(ModelAction::openDataFolder);
}

void SettingsPageModel::openMicrophone() {
    m_window.setShowMicrophoneIntro(true);
}

} // namespace hn
