/*
 * Holds the launcher's settings, paths, status line and console, stores the settings in the user
 * defaults and in one profile per game, and tells observers about changes. Field setters go
 * through publish, which sends its signal at once or, inside a ChangeBatch, leaves it to the
 * outermost batch; tellChange then brings the status line in line with the readiness checks and
 * emits modelChanged. A change of game saves the old profile and loads the next, with
 * m_loadingProfile holding back saves in between. The constructor restores the game, the settings,
 * the bottles and the profile in that order. Console text has signals of its own.
 */
#include "engine/model/LauncherModel.h"

#include "engine/bottle/BottleDiscovery.h"
#include "engine/bottle/BottleLayout.h"
#include "engine/bottle/ReadinessChecks.h"
#include "engine/compat/CompatibilityService.h"
#include "engine/l10n/L.h"
#include "engine/l10n/L10n.h"
#include "engine/model/LauncherModelRunHost.h"
#include "engine/profile/GameProfile.h"
#include "engine/profile/GameProfiles.h"
#include "engine/profile/WindowPreferences.h"
#include "engine/session/SessionActivity.h"
#include "platform/core/PrivateFolder.h"
#include "platform/core/UserDefaults.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>
#include <utility>

namespace hn {

namespace {

const QString selectedBottleKey = QStringLiteral("selectedBottlePath");
const QString gameKey = QStringLiteral("game");
const QString backendKey = QStringLiteral("backend");
const QString useWineDesktopKey = QStringLiteral("useWineDesktop");
const QString desktopSizeKey = QStringLiteral("desktopSize");
const QString defaultDesktopSize = QStringLiteral("1920x1080");

// The profile of a game that has none stored yet: the current bottle and the
// window options as they were last stored.
GameProfile defaultProfile(const QString& bottle, const UserDefaults& defaults) {
    GameProfile profile;
    profile.bottle = bottle;
    // Empty means that no folder was chosen by hand; loadGameProfile then derives one from the
    // bottle.
    profile.directory = QString();
    profile.skipIntro = true;
    profile.desktopSize = defaultDesktopSize;
    profile.hide = WindowPreferences::storedHideOnLaunch(defaults);
    profile.restore = WindowPreferences::storedRestoreOnExit(defaults);
    return profile;
}

} // namespace

LauncherModel::LauncherModel(LauncherModelSetup setup, QObject* parent)
    : QObject(parent), m_setup(std::move(setup)),
      m_bundle(m_setup.bundle ? *m_setup.bundle : Bundle::main()),
      m_defaults(m_setup.defaults ? *m_setup.defaults : UserDefaults::standard()),
      m_windowPreferences(std::make_unique<WindowPreferences>(m_defaults)),
      m_profiles(std::make_unique<GameProfiles>(m_defaults)),
      m_activity(std::make_unique<SessionActivity>(m_defaults, SessionActivity::Environment{})),
      m_compatibilityService(std::make_unique<CompatibilityService>(m_setup.compatibility)),
      m_statusMessage(QStringLiteral("Ellenőrzés…")), m_winePath(m_setup.paths.crossOverWine),
      m_wineServerPath(m_setup.paths.crossOverWineServer),
      m_runHost(std::make_unique<RunHost>(*this)) {
    // Plain text in the language of this moment; a later change of the
    // language does not translate it.
    m_console.setText(L("Az indító készen áll.\n"));
    if (m_setup.compatibilitySsl)
        m_compatibilityService->setSslConfiguration(*m_setup.compatibilitySsl);
    // A store that cannot be written says so once in the console. The store calls from the
    // thread that wrote, with its lock held, so the line is added from the event loop.
    m_defaults.setTroubleHandler([this](const QString& what) {
        QMetaObject::invokeMethod(
            this, [this, what] { appendLog(L("settings.notSaved", what)); }, Qt::QueuedConnection);
    });
    // setGame returns early when the saved game is the one already set, so a profile is not
    // certain to be loaded here; the loadGameProfile call below covers both cases.
    restoreSavedGame();
    // A saved "ats" has loaded its profile in the game's handler, which
    // cleared the profile-loading guard. Raise it again until the bottles are
    // found: otherwise the bottle walk's selection would be stored over a
    // bottle that the profile names but the walk does not find (one chosen
    // by hand outside the bottles folder), and the profile would lose it.
    m_loadingProfile = true;
    // Runs under the raised guard, since setDesktopSize would otherwise save a profile made of
    // half-restored values.
    restoreSavedSettings();
    discoverBottles();
    // Lowers the guard at its end. The profile's desktop size replaces the one just restored from
    // the general key.
    loadGameProfile();
    refreshStatus();
}

LauncherModel::~LauncherModel() {
    // The handler captures this model, so it is removed before the model goes.
    m_defaults.setTroubleHandler(nullptr);
    // Before the host it reports to goes.
    delete m_run.data();
}

void LauncherModel::restoreSavedGame() {
    if (auto saved = m_defaults.stringValue(gameKey)) {
        if (auto game = GameKinds::fromRawValue(*saved))
            setGame(*game);
    }
}

void LauncherModel::restoreSavedSettings() {
    if (auto saved = m_defaults.stringValue(backendKey)) {
        // Every stored renderer reads as DirectX 11, the only one offered.
        if (RenderingBackends::fromRawValue(*saved))
            setBackend(RenderingBackend::dx11);
    }
    setUseWineDesktop(m_defaults.boolValue(useWineDesktopKey));
    setDesktopSize(m_defaults.stringValue(desktopSizeKey).value_or(defaultDesktopSize));
}

// Writes the field and tells the change even when the value is the same, so a setter for which
// equality matters compares for itself. The status flag is lowered because any published field may
// alter the checks.
template <typename T>
void LauncherModel::publish(T& field, T value, void (LauncherModel::*changed)()) {
    field = std::move(value);
    m_statusFollowsChecks = false;
    // Inside a batch a signal is kept once: two calls of setDesktopSize give one
    // desktopSizeChanged, and observers then read the last value.
    if (m_changeDepth > 0) {
        if (!m_dueSignals.contains(changed))
            m_dueSignals.append(changed);
        return;
    }
    emit(this->*changed)();
    tellChange();
}

// Batches nest. When setGame calls loadGameProfile the depth goes from 1 to 2, the inner end
// brings it back to 1 and sends nothing, and the end of setGame reaches 0 and sends the collected
// signals with one modelChanged.
LauncherModel::ChangeBatch::ChangeBatch(LauncherModel& model) : m_model(model) {
    ++m_model.m_changeDepth;
}

LauncherModel::ChangeBatch::~ChangeBatch() {
    if (--m_model.m_changeDepth > 0 || m_model.m_dueSignals.isEmpty())
        return;
    // Taken before they are sent: an observer may change the model again, and that change
    // is told on its own.
    const QList<void (LauncherModel::*)()> due = std::exchange(m_model.m_dueSignals, {});
    for (auto changed : due)
        emit(m_model.*changed)();
    m_model.tellChange();
}

// The checks are evaluated again unless tellStatus was the last to publish, because any later
// publish lowers the flag.
void LauncherModel::tellChange() {
    // The views read the checks again at every change of the model, the readiness dot and
    // pill among them; the status line is brought in line with them first, once per change.
    if (!m_statusFollowsChecks)
        followChecks();
    emit modelChanged();
}

// Setters with change handlers -------------------------------------------

void LauncherModel::setSelectedBottlePath(const QString& path) {
    const ChangeBatch batch(*this);
    const QString previous = m_selectedBottlePath;
    // Done before the comparison below, so that choosing the current bottle again also clears an
    // earlier refusal.
    if (!m_refusedBottlePath.isEmpty())
        setRefusedBottlePath(QString());
    publish(m_selectedBottlePath, path, &LauncherModel::selectedBottlePathChanged);
    if (path == previous)
        return;
    m_defaults.setValue(selectedBottleKey, path);
    updateAutomaticGameDirectory();
    saveGameProfile();
}

void LauncherModel::setGame(GameKind game) {
    const ChangeBatch batch(*this);
    const GameKind previous = m_game;
    // m_game is the new game from here on, so the save below has to name the previous one; without
    // the argument the old game's values would be stored in the new game's profile.
    publish(m_game, game, &LauncherModel::gameChanged);
    if (game == previous)
        return;
    // The live values belong to the game being left; keep them before the
    // next game's profile replaces them.
    saveGameProfile(previous);
    m_defaults.setValue(gameKey, GameKinds::rawValue(game));
    loadGameProfile();
}

void LauncherModel::setBackend(RenderingBackend backend) {
    publish(m_backend, backend, &LauncherModel::backendChanged);
    m_defaults.setValue(backendKey, RenderingBackends::rawValue(backend));
}

void LauncherModel::setUseWineDesktop(bool use) {
    publish(m_useWineDesktop, use, &LauncherModel::useWineDesktopChanged);
    m_defaults.setValue(useWineDesktopKey, use);
}

void LauncherModel::setDesktopSize(const QString& size) {
    publish(m_desktopSize, size, &LauncherModel::desktopSizeChanged);
    // Stored twice: under a key of its own, which restoreSavedSettings reads, and in the game's
    // profile, whose value wins once loadGameProfile has run.
    m_defaults.setValue(desktopSizeKey, size);
    saveGameProfile();
}

void LauncherModel::setSkipIntro(bool skip) {
    // Unlike the desktop size, this value has no key of its own and lives only in the profile.
    publish(m_skipIntro, skip, &LauncherModel::skipIntroChanged);
    saveGameProfile();
}

void LauncherModel::setIsRunning(bool running) {
    const bool previous = m_isRunning;
    publish(m_isRunning, running, &LauncherModel::isRunningChanged);
    // Only the step from running to stopped, with the application hidden for the game, goes
    // further; a repeated false does nothing.
    if (!(previous && !running && m_hiddenForGame))
        return;
    // Cleared before the preference is read, so that an application left hidden by choice is not
    // brought up by the end of a later run that did not hide it.
    m_hiddenForGame = false;
    if (!m_windowPreferences->restoreOnExit())
        return;
    if (m_setup.desktop.unhideApplication)
        m_setup.desktop.unhideApplication();
    else
        qWarning("LauncherModel: no desktop service to show the application again");
}

// Setters without change handlers ----------------------------------------

void LauncherModel::setBottles(QList<Bottle> bottles) {
    publish(m_bottles, std::move(bottles), &LauncherModel::bottlesChanged);
}

void LauncherModel::listBottle(const QString& path) {
    if (std::any_of(m_bottles.cbegin(), m_bottles.cend(),
                    [&](const Bottle& b) { return b.path() == path; }))
        return;
    // A changed copy goes through setBottles, since appending to the member directly would tell
    // nobody.
    QList<Bottle> bottles = m_bottles;
    bottles.append(Bottle(path));
    setBottles(std::move(bottles));
}

void LauncherModel::setGameDirectory(const QString& directory) {
    publish(m_gameDirectory, directory, &LauncherModel::gameDirectoryChanged);
}

void LauncherModel::setRefusedBottlePath(const QString& path) {
    publish(m_refusedBottlePath, path, &LauncherModel::refusedBottlePathChanged);
}

void LauncherModel::setLogText(const QString& text) {
    // The console bypasses publish, so a new text neither evaluates the checks again nor emits
    // modelChanged.
    emit logTextEdited(m_console.setText(text));
    emit logTextChanged();
}

void LauncherModel::setPendingCompatibility(std::optional<CompatibilityResult> result) {
    publish(m_pendingCompatibility, std::move(result), &LauncherModel::pendingCompatibilityChanged);
}

void LauncherModel::setIssue(std::optional<LaunchIssue> issue) {
    publish(m_issue, issue, &LauncherModel::issueChanged);
}

void LauncherModel::setCompatibility(std::optional<CompatibilityResult> result) {
    publish(m_compatibility, std::move(result), &LauncherModel::compatibilityChanged);
}

void LauncherModel::setUpdateSessionActive(bool active) {
    publish(m_updateSessionActive, active, &LauncherModel::updateSessionActiveChanged);
}

void LauncherModel::setSetupActive(bool active) {
    publish(m_setupActive, active, &LauncherModel::setupActiveChanged);
}

QString LauncherModel::statusText() const {
    return m_statusMessage.text(AppLanguages::saved(m_defaults));
}

void LauncherModel::setStatusMessage(LocalizedMessage message) {
    // The message is tied to the current result of the checks and stays until that result changes.
    // Told while the checks say "Indításra kész", it gives way once they say "Beállítás szükséges"
    // and no run is active.
    tellStatus(std::move(message), checksStatus().key());
}

void LauncherModel::tellStatus(LocalizedMessage message, const QString& checksKey) {
    // Holds the signals back until the flag below is raised. publish lowers that flag, and without
    // the batch tellChange would run before it is up again and evaluate the checks once more.
    const ChangeBatch batch(*this);
    m_statusToldUnder = checksKey;
    publish(m_statusMessage, std::move(message), &LauncherModel::statusTextChanged);
    // Told under the checks as they are: nothing published since can contradict it.
    m_statusFollowsChecks = true;
}

void LauncherModel::followChecks() {
    // A line told while the checks said otherwise would contradict the views.
    if (m_isRunning)
        return;
    // Nothing was compared during a run, so a difference that arose meanwhile is found at the
    // first change after it.
    LocalizedMessage now = checksStatus();
    if (now.key() == m_statusToldUnder)
        return;
    m_statusToldUnder = now.key();
    // Set and emitted directly: publish would enter tellChange from within itself and send
    // modelChanged twice.
    m_statusMessage = std::move(now);
    emit statusTextChanged();
}

// Profiles ----------------------------------------------------------------

void LauncherModel::saveGameProfile(std::optional<GameKind> game) {
    // Several setters save the profile as a side effect; while one is being loaded, that would
    // store a mix of old and new values.
    if (m_loadingProfile)
        return;
    GameProfile profile;
    profile.bottle = m_selectedBottlePath;
    // An automatic folder is stored as empty, so it is derived again at the next load instead of
    // being fixed to a path.
    profile.directory = m_manualGameDirectory ? m_gameDirectory : QString();
    profile.skipIntro = m_skipIntro;
    profile.desktopSize = m_desktopSize;
    profile.hide = m_windowPreferences->hideOnLaunch();
    profile.restore = m_windowPreferences->restoreOnExit();
    m_profiles->save(profile, game.value_or(m_game));
}

void LauncherModel::loadGameProfile() {
    const ChangeBatch batch(*this);
    m_loadingProfile = true;
    const GameProfile profile = m_profiles->values().value(
        GameKinds::rawValue(m_game), defaultProfile(m_selectedBottlePath, m_defaults));
    // Lowered before the bottle is selected, because updateAutomaticGameDirectory, which that
    // selection calls, leaves the folder alone while the flag is up.
    m_manualGameDirectory = false;
    // A profile without a bottle keeps the current selection.
    if (!profile.bottle.isEmpty()) {
        listBottle(profile.bottle);
        setSelectedBottlePath(profile.bottle);
    }
    setSkipIntro(profile.skipIntro);
    setDesktopSize(profile.desktopSize);
    m_windowPreferences->setHideOnLaunch(profile.hide);
    m_windowPreferences->setRestoreOnExit(profile.restore);
    if (profile.directory.isEmpty()) {
        // Needed even after the selection above: with an unchanged bottle setSelectedBottlePath
        // returns early, yet the game, and so the folder, may be another.
        updateAutomaticGameDirectory();
    } else {
        m_manualGameDirectory = true;
        setGameDirectory(profile.directory);
    }
    // An earlier result may belong to another game or folder.
    setCompatibility(std::nullopt);
    // Has to be lowered before the save, which would otherwise return at once. The save also gives
    // a game without a stored profile its first one.
    m_loadingProfile = false;
    saveGameProfile();
}

// Paths -------------------------------------------------------------------

std::optional<QString> LauncherModel::cliDirectory() const {
    if (m_setup.cliDirectory)
        return m_setup.cliDirectory;
    // A folder given in the setup wins without a look at the disk. Otherwise only the resources
    // folder is tested, so the CLI folder inside it may still be absent.
    const QString resources = m_bundle.resourcesPath();
    if (!QFileInfo(resources).isDir())
        return std::nullopt;
    return QDir(resources).filePath(QStringLiteral("CLI"));
}

// Empty when there is no CLI folder, and checks() passes it on as it is.
QString LauncherModel::cliPath() const {
    auto folder = cliDirectory();
    return folder ? BottleLayout::joined(*folder, QStringLiteral("haulnet-cli")) : QString();
}

QString LauncherModel::injectorPath() const {
    auto folder = cliDirectory();
    return folder ? BottleLayout::joined(*folder,
                                         QStringLiteral("_internal/haulnet_cli/haulnet-cli.exe"))
                  : QString();
}

QString LauncherModel::gameExecutablePath() const {
    return BottleLayout::gameExecutable(m_gameDirectory, m_game);
}

QString LauncherModel::steamPath() const {
    return BottleLayout::steamExecutable(m_selectedBottlePath);
}

QString LauncherModel::applicationDataDirectory() const {
    return QDir(m_setup.paths.applicationSupport).filePath(QStringLiteral("Haulnet Mac Launcher"));
}

QString LauncherModel::modsDirectory() const {
    return QDir(applicationDataDirectory()).filePath(QStringLiteral("Haulnet"));
}

// Gives a file path, not a URL: for "ats" it is ats/game.log.txt under the documents folder.
QString LauncherModel::gameLogURL() const {
    return QDir(m_setup.paths.documents)
        .filePath(GameKinds::rawValue(m_game) + QStringLiteral("/game.log.txt"));
}

QString LauncherModel::multiplayerLogDirectory() const {
    const QString client =
        m_game == GameKind::ets2 ? QStringLiteral("Zelvor") : QStringLiteral("Dravik");
    return QDir(m_setup.paths.documents).filePath(client + QStringLiteral("/logs"));
}

// Readiness ---------------------------------------------------------------

QList<EnvironmentCheck> LauncherModel::checks() const {
    ReadinessChecks::Inputs inputs;
    inputs.winePath = m_winePath;
    inputs.bottlePath = m_selectedBottlePath;
    inputs.steamPath = steamPath();
    inputs.game = m_game;
    inputs.gameExecutablePath = gameExecutablePath();
    inputs.cliPath = cliPath();
    inputs.injectorPath = injectorPath();
    return ReadinessChecks::evaluate(inputs);
}

bool LauncherModel::isReady() const {
    return ReadinessChecks::allOk(checks());
}

LaunchIssue LauncherModel::missingRequirement() const {
    return ReadinessChecks::firstMissing(checks());
}

// The keys of these three messages also serve as the result that followChecks compares. The game's
// absence comes before other gaps: without both Wine and the game, the line asks for the game.
LocalizedMessage LauncherModel::checksStatus() const {
    if (isReady())
        return LocalizedMessage(QStringLiteral("Indításra kész"));
    if (QFileInfo::exists(gameExecutablePath()))
        return LocalizedMessage(QStringLiteral("Beállítás szükséges"));
    return LocalizedMessage(QStringLiteral("A játék telepítése szükséges"));
}

void LauncherModel::refreshStatus() {
    // Told as a change even when the line stays, so views evaluate `checks` and `isReady` again.
    const LocalizedMessage checks = checksStatus();
    // During a run the line differs from the checks, but their key is still recorded, so that
    // followChecks has the right value to compare with afterwards.
    tellStatus(m_isRunning ? LocalizedMessage(QStringLiteral("Haulnet fut")) : checks,
               checks.key());
}

// Bottles and the game folder ---------------------------------------------

void LauncherModel::discoverBottles() {
    const ChangeBatch batch(*this);
    // Replaces the whole list, so a bottle that listBottle added from elsewhere drops out; in the
    // constructor the later loadGameProfile adds the profile's bottle again.
    setBottles(BottleDiscovery::find(m_setup.paths.bottlesFolder));
    const QString saved = m_defaults.stringValue(selectedBottleKey).value_or(QString());
    const QString selection = BottleDiscovery::selection(m_bottles, saved);
    setSelectedBottlePath(selection);
    // Without bottles the selection may equal the path already held, and setSelectedBottlePath
    // then returns before it derives the game folder.
    if (m_bottles.isEmpty())
        updateAutomaticGameDirectory();
}

void LauncherModel::updateAutomaticGameDirectory() {
    const ChangeBatch batch(*this);
    // A folder chosen by hand is kept, and the status is not refreshed on this path, so callers
    // that need that do it themselves.
    if (m_manualGameDirectory)
        return;
    setGameDirectory(BottleLayout::automaticGameDirectory(m_selectedBottlePath, m_game));
    refreshStatus();
}

FolderPanelStart LauncherModel::bottlePanelStart() const {
    // The bottles folder is a dot folder of the home folder, which a panel
    // opened there would hide from a new user.
    const QString bottles = m_setup.paths.bottlesFolder;
    return {QFileInfo(bottles).isDir() ? bottles : QString(), true};
}

void LauncherModel::chooseBottle() {
    if (!m_setup.desktop.chooseFolder) {
        qWarning("LauncherModel: no folder panel to choose a bottle with");
        return;
    }
    const auto chosen = m_setup.desktop.chooseFolder(
        L("CrossOver-palack kiválasztása"),
        L("A cxbottle.conf fájlt tartalmazó palackmappát válaszd ki."), bottlePanelStart());
    if (!chosen || chosen->isEmpty())
        return;
    // A folder without the configuration file leaves the selection as it was; the refused path
    // stays until setSelectedBottlePath is next called.
    if (!QFileInfo::exists(BottleLayout::configurationFile(*chosen))) {
        appendLog(L("HIBA: A kiválasztott mappa nem CrossOver-palack.\n"));
        setRefusedBottlePath(*chosen);
        return;
    }
    // Opened only after the panel has closed, as a batch around a modal panel would hold back the
    // signals of changes made meanwhile.
    const ChangeBatch batch(*this);
    listBottle(*chosen);
    setSelectedBottlePath(*chosen);
    // Not covered by the selection in two cases: the same bottle chosen again, and a game folder
    // set by hand.
    refreshStatus();
}

void LauncherModel::chooseGameDirectory() {
    if (!m_setup.desktop.chooseFolder) {
        qWarning("LauncherModel: no folder panel to choose the game folder with");
        return;
    }
    const auto chosen = m_setup.desktop.chooseFolder(
        L("%@ mappájának kiválasztása", GameKinds::rawValue(m_game)),
        L("A játék gyökérmappáját válaszd ki; ebben található a bin/win_x64 mappa."),
        FolderPanelStart{});
    if (!chosen || chosen->isEmpty())
        return;
    const ChangeBatch batch(*this);
    setGameDirectory(*chosen);
    // Has to be set before the save, which would otherwise store an empty folder and lose the
    // choice.
    m_manualGameDirectory = true;
    saveGameProfile();
    refreshStatus();
}

void LauncherModel::resetGameDirectory() {
    const ChangeBatch batch(*this);
    // Lowered first, because the update returns while it is set; the save then stores the empty
    // folder that stands for automatic.
    m_manualGameDirectory = false;
    updateAutomaticGameDirectory();
    saveGameProfile();
}

void LauncherModel::openDataFolder() {
    const QString folder = applicationDataDirectory();
    try {
        // The folder is created if needed before it is shown; when that fails, the reason goes to
        // the error stream and nothing is opened.
        PrivateFolder::make(folder);
    } catch (const std::runtime_error& error) {
        qWarning("LauncherModel: %s", error.what());
        return;
    }
    if (m_setup.desktop.openFolder)
        m_setup.desktop.openFolder(folder);
    else
        qWarning("LauncherModel: no desktop service to open %s", qPrintable(folder));
}

// Console -----------------------------------------------------------------

void LauncherModel::appendLog(const QString& text) {
    m_activity->append(text);
    const ConsoleEdit edit = m_console.append(text);
    // Until the game has loaded, the end of the console tells what went wrong.
    const bool gameLoaded = m_run ? m_run->gameLoaded() : m_endedRunLoadedGame;
    // Lines can still arrive when the run object is gone, hence the remembered value above. An
    // issue is set only when one is recognised, so an ordinary line does not clear an earlier one.
    if (m_isRunning && !gameLoaded) {
        if (auto found = m_console.classifyTail())
            setIssue(found);
    }
    emit logTextEdited(edit);
    emit logTextChanged();
}

void LauncherModel::clearLog() {
    setLogText(QString());
}

void LauncherModel::copyLog() {
    if (m_setup.desktop.copyText)
        m_setup.desktop.copyText(m_console.text());
    else
        qWarning("LauncherModel: no pasteboard to copy the console to");
}

} // namespace hn
