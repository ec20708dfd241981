// The launch sequence of LauncherModel: from the request through the version
// check, the microphone, the folders and the process probe to the start of
// the launch script; and the two actions beside it, Steam's start and Stop.
#include "engine/bottle/BottleLayout.h"
#include "engine/core/StrictUtf8.h"
#include "engine/graphics/CompatibilityProfile.h"
#include "engine/l10n/L.h"
#include "engine/launch/BackgroundProcess.h"
#include "engine/model/LaunchMessages.h"
#include "engine/model/LauncherModel.h"
#include "engine/profile/GameProfile.h"
#include "engine/profile/GameProfiles.h"
#include "engine/session/SessionActivity.h"
#include "platform/core/MicrophoneAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtConcurrent>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace hn {
namespace {

QString editionName(GameKind game) {
    return game == GameKind::ats ? QStringLiteral("dravik") : QStringLiteral("zelvor");
}

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

void writeAtomically(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw std::runtime_error(QStringLiteral("%1 could not be written: %2")
                                     .arg(path, file.errorString())
                                     .toStdString());
}

} // namespace

MicrophoneAccess& LauncherModel::microphone() const {
    return m_setup.microphone ? *m_setup.microphone : MicrophoneAccess::system();
}

// The request --------------------------------------------------------------

void LauncherModel::launchHaulnet() {
    if (m_isRunning || m_updateSessionActive || m_setupActive || m_pendingCompatibility)
        return;
    setIssue(std::nullopt);
    m_gameStartupDetected = false;
    m_activity->begin(m_game);
    if (!isReady()) {
        setIssue(missingRequirement());
        m_activity->finish(LaunchStage::failed, QStringLiteral("missing_requirement"));
        refreshStatus();
        return;
    }
    const QUuid token = QUuid::createUuid();
    m_activeLaunchToken = token;
    m_isCheckingSteam = true;
    setIsRunning(true);
    setStatusMessage(LocalizedMessage(QStringLiteral("compat.checking")));
    checkCompatibility(token);
}

void LauncherModel::checkCompatibility(const QUuid& token) {
    const GameKind game = m_game;
    const QString executable = gameExecutablePath();
    // With the model as the context the result is dropped when the model is gone.
    m_compatibilityService->check(game, executable)
        .then(this, [this, token, game, executable](const CompatibilityResult& result) {
            takeCompatibilityResult(token, game, executable, result);
        });
}

void LauncherModel::takeCompatibilityResult(const QUuid& token, GameKind game,
                                            const QString& executable,
                                            const CompatibilityResult& result) {
    if (m_activeLaunchToken != token)
        return;
    m_isCheckingSteam = false;
    m_activeLaunchToken.reset();
    setIsRunning(false);
    // A result for a game or folder the user has left belongs to nothing shown now.
    if (m_game != game || gameExecutablePath() != executable)
        return;
    setCompatibility(result);
    if (result.state == CompatibilityResult::State::compatible) {
        beginVerifiedLaunch();
        return;
    }
    m_pendingGame = game;
    m_pendingExecutable = executable;
    setPendingCompatibility(result);
    setStatusMessage(LocalizedMessage(result.state == CompatibilityResult::State::mismatch
                                          ? QStringLiteral("compat.mismatch")
                                          : QStringLiteral("compat.unknown")));
}

void LauncherModel::confirmCompatibilityLaunch() {
    const bool stillMeant = m_pendingCompatibility && m_pendingGame == m_game &&
                            m_pendingExecutable == gameExecutablePath();
    if (!stillMeant || m_isRunning || m_updateSessionActive || m_setupActive) {
        cancelCompatibilityLaunch(true);
        return;
    }
    m_pendingGame.reset();
    m_pendingExecutable.reset();
    setPendingCompatibility(std::nullopt);
    beginVerifiedLaunch();
}

void LauncherModel::cancelCompatibilityLaunch(bool cancelSession) {
    if (cancelSession && m_pendingCompatibility)
        m_activity->finish(LaunchStage::cancelled);
    m_pendingGame.reset();
    m_pendingExecutable.reset();
    setPendingCompatibility(std::nullopt);
}

// The verified start ---------------------------------------------------------

void LauncherModel::beginVerifiedLaunch() {
    if (m_isRunning || m_updateSessionActive || m_setupActive)
        return;
    if (!isReady()) {
        setIssue(missingRequirement());
        appendLog(L(LaunchMessages::readinessFailed));
        m_activity->finish(LaunchStage::failed, QStringLiteral("missing_requirement"));
        refreshStatus();
        return;
    }
    switch (microphone().status()) {
    case MicrophoneAuthorization::notDetermined:
        if (m_microphoneGranted)
            break;
        requestMicrophoneAccess(QUuid::createUuid());
        return;
    case MicrophoneAuthorization::authorized:
        break;
    default:
        showMicrophonePermissionHelp();
        return;
    }
    if (auto failure = createLaunchFolders()) {
        setIssue(LaunchIssue::storage);
        m_activity->finish(LaunchStage::failed, QStringLiteral("storage"));
        appendLog(L("HIBA: Az indítási környezet nem készíthető elő: %@\n", *failure));
        return;
    }
    const QStringList arguments = launchArguments();
    cancelWatchdog();
    cancelStatusMonitor();
    showBanner();
    setStatusMessage(LocalizedMessage(QStringLiteral("Futó Steam ellenőrzése…")));
    m_activity->transition(LaunchStage::steam);
    setIsRunning(true);
    m_isCheckingSteam = true;
    const QUuid token = QUuid::createUuid();
    m_activeLaunchToken = token;
    runPreflight(token, arguments);
}

void LauncherModel::requestMicrophoneAccess(const QUuid& token) {
    m_activeLaunchToken = token;
    setIsRunning(true);
    m_isCheckingSteam = true;
    setStatusMessage(LocalizedMessage(QStringLiteral("Mikrofonengedélyre vár")));
    microphone().requestAccess([self = QPointer<LauncherModel>(this), token](bool granted) {
        if (!self || self->m_activeLaunchToken != token)
            return;
        self->m_activeLaunchToken.reset();
        self->m_isCheckingSteam = false;
        self->setIsRunning(false);
        if (!granted) {
            self->showMicrophonePermissionHelp();
            return;
        }
        self->m_microphoneGranted = true;
        self->launchHaulnet();
    });
}

void LauncherModel::showMicrophonePermissionHelp() {
    setIssue(LaunchIssue::microphone);
    setStatusMessage(LocalizedMessage(QStringLiteral("Mikrofonengedély szükséges")));
    appendLog(L(LaunchMessages::microphoneHelp));
    m_activity->finish(LaunchStage::failed, QStringLiteral("microphone_permission"));
}

std::optional<QString> LauncherModel::createLaunchFolders() const {
    for (const QString& folder : {applicationDataDirectory(), modsDirectory()}) {
        std::error_code error;
        std::filesystem::create_directories(folder.toStdString(), error);
        if (error)
            return QStringLiteral("%1: %2").arg(folder, QString::fromStdString(error.message()));
    }
    return std::nullopt;
}

QStringList LauncherModel::launchArguments() {
    QStringList arguments = {QStringLiteral("-w"),
                             QStringLiteral("-x"),
                             m_selectedBottlePath,
                             QStringLiteral("-g"),
                             m_gameDirectory,
                             QStringLiteral("-m"),
                             modsDirectory(),
                             QStringLiteral("-r"),
                             QStringLiteral("dx11"),
                             QStringLiteral("-vv"),
                             QStringLiteral("--without-wine-discord-ipc-bridge")};
    saveGameProfile();
    const GameProfile profile =
        m_profiles->values().value(GameKinds::rawValue(m_game), GameProfile{});
    arguments << profile.arguments() << QStringLiteral("start") << editionName(m_game);
    return arguments;
}

void LauncherModel::showBanner() {
    QString banner = L(LaunchMessages::banner);
    QString size = m_desktopSize;
    size.replace(QLatin1Char('x'), QChar(0x00D7));
    banner.replace(QString::fromUtf8("1920×1080"), size);
    setLogText(banner);
}

// The preflight ----------------------------------------------------------------

void LauncherModel::runPreflight(const QUuid& token, const QStringList& arguments) {
    QProcessEnvironment environment = processEnvironment();
    // The probe runs without the graphics profile's variables.
    for (const QString& name : CompatibilityProfile::environment().keys())
        environment.remove(name);
    const double timeout = m_setup.timing.probeTimeoutSeconds;
    QtConcurrent::run([wine = m_winePath, environment, timeout] {
        return WineProcessProbe::read(wine, environment, timeout);
    }).then(this, [this, token, arguments](QFuture<BottleProcessSnapshot> probe) {
        try {
            const BottleProcessSnapshot snapshot = probe.result();
            takeProbeSnapshot(token, arguments, snapshot);
        } catch (...) {
            failPreflight(token);
        }
    });
}

void LauncherModel::takeProbeSnapshot(const QUuid& token, const QStringList& arguments,
                                      const BottleProcessSnapshot& snapshot) {
    if (m_activeLaunchToken != token)
        return;
    m_isCheckingSteam = false;
    if (snapshot.truckGameIsRunning()) {
        setIsRunning(false);
        m_activeLaunchToken.reset();
        setStatusMessage(LocalizedMessage(QStringLiteral("A játék már fut")));
        m_activity->finish(LaunchStage::cancelled);
        appendLog(L(LaunchMessages::gameAlreadyRuns));
        return;
    }
    bool restartNeeded = false;
    try {
        restartNeeded = configureCrossOverBottle();
    } catch (const std::exception&) {
        failPreflight(token);
        return;
    }
    // A game would have been caught above, so a mode is always given here.
    const BottleLaunchMode mode = BottleLaunchMode::normalLaunch(snapshot, restartNeeded)
                                      .value_or(BottleLaunchMode::coldStart);
    switch (mode.value()) {
    case BottleLaunchMode::reuseSteam:
        appendLog(L(LaunchMessages::reuseSteam));
        setStatusMessage(LocalizedMessage(QStringLiteral("Játék indítása a futó Steammel")));
        break;
    case BottleLaunchMode::profileChange:
        appendLog(L(LaunchMessages::profileChange));
        setStatusMessage(LocalizedMessage(QStringLiteral("Grafikai beállítások alkalmazása")));
        break;
    default:
        appendLog(L(LaunchMessages::coldStart));
        setStatusMessage(LocalizedMessage(QStringLiteral("Palackleállítás és 8 mp várakozás")));
        break;
    }
    startCLIProcess(arguments, token, 0, mode);
}

void LauncherModel::failPreflight(const QUuid& token) {
    if (m_activeLaunchToken != token)
        return;
    m_isCheckingSteam = false;
    setIsRunning(false);
    m_activeLaunchToken.reset();
    setStatusMessage(LocalizedMessage(QStringLiteral("Indítás előtti ellenőrzés sikertelen")));
    setIssue(LaunchIssue::probe);
    // The error's own text stays out: it says nothing the user can act on.
    appendLog(L(LaunchMessages::preflightFailed));
    m_activity->finish(LaunchStage::failed, QStringLiteral("preflight"));
}

bool LauncherModel::configureCrossOverBottle() {
    const QString path = BottleLayout::configurationFile(m_selectedBottlePath);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("%1 could not be read: %2").arg(path, file.errorString()).toStdString());
    // Strict: a repaired text would be written back with every ill-formed byte replaced.
    const auto text = strictUtf8(file.readAll());
    if (!text)
        throw std::runtime_error(
            QStringLiteral("%1 is not UTF-8 text; it was left as it is.").arg(path).toStdString());
    const auto update = CompatibilityProfile::updatingBottleConfiguration(*text);
    const QString marker =
        CompatibilityProfile::restartMarker(applicationDataDirectory(), m_selectedBottlePath);
    if (update.changed) {
        if (!QDir().mkpath(QFileInfo(marker).path()))
            throw std::runtime_error(
                QStringLiteral("The folder of %1 could not be created.").arg(marker).toStdString());
        // The marker first: a bottle whose configuration changed must be restarted
        // even when writing the configuration is the last thing that happens.
        writeAtomically(marker, QStringLiteral("pending\n"));
        writeAtomically(path, update.text);
    }
    return QFileInfo::exists(marker);
}

// Beside the launch ------------------------------------------------------------

void LauncherModel::openSteam() {
    const QString steam = steamPath();
    if (!QFileInfo::exists(steam) || !isExecutableFile(m_winePath)) {
        appendLog(L("HIBA: A Windows Steam vagy a CrossOver Wine nem található.\n"));
        return;
    }
    appendLog(L("Windows Steam indítása…\n"));
    const auto failure = BackgroundProcess::start(
        m_winePath, {steam, QStringLiteral("-no-cef-sandbox")}, processEnvironment());
    if (!failure) {
        setStatusMessage(LocalizedMessage(QStringLiteral("Steam elindítva")));
        return;
    }
    appendLog(L("HIBA: A Steam nem indítható: %@\n", *failure));
    setStatusMessage(LocalizedMessage(QStringLiteral("Indítási hiba")));
}

void LauncherModel::stopBottle() {
    m_activity->finish(LaunchStage::cancelled);
    const bool preparing = m_isCheckingSteam;
    m_isCheckingSteam = false;
    dropAttemptTasks();
    m_activeLaunchToken.reset();
    if (preparing) {
        setIsRunning(false);
        setStatusMessage(LocalizedMessage(QStringLiteral("Indítás megszakítva")));
        appendLog(L("Az indítást megszakítottad. A futó Steam változatlanul megmaradt.\n"));
        return;
    }
    if (isExecutableFile(m_wineServerPath) && !m_selectedBottlePath.isEmpty()) {
        appendLog(L("A CrossOver-palack folyamatainak leállítása…\n"));
        const auto failure = BackgroundProcess::start(m_wineServerPath, {QStringLiteral("-k")},
                                                      processEnvironment());
        if (failure)
            appendLog(L("HIBA: Nem sikerült leállítani a palackot: %@\n", *failure));
        else
            setStatusMessage(LocalizedMessage(QStringLiteral("Leállítás elküldve")));
    }
    setIsRunning(false);
}

} // namespace hn
