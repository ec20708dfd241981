// The launch road of LauncherModel: the request, the answers to the compatibility prompt
// and Stop, around the run that does the launch itself (engine/launch/run); and Steam's
// start beside it.
#include "engine/l10n/L.h"
#include "engine/launch/BackgroundProcess.h"
#include "engine/model/LauncherModel.h"
#include "engine/model/LauncherModelRunHost.h"
#include "engine/profile/GameProfile.h"
#include "engine/profile/GameProfiles.h"
#include "engine/profile/WindowPreferences.h"
#include "engine/session/SessionActivity.h"
#include "platform/core/MicrophoneAccess.h"

#include <QFileInfo>

namespace hn {
namespace {

// Decides whether a launch may begin, hands it to a LaunchRun and ends it on request, while the
// run itself does the work and asks back for arguments, environment and hiding. A request goes
// straight to startRun; a launch parked at the compatibility prompt reaches it only through a
// confirmation that still fits the current game and executable. Stop has two outcomes: a run still
// preparing is just aborted, otherwise the bottle's Wine server is told to quit. m_run, the
// pending compatibility fields and m_isRunning are the shared state. Steam's start uses the same
// environment but leaves that state alone.
QString editionName(GameKind game) {
    return game == GameKind::ats ? QStringLiteral("dravik") : QStringLiteral("zelvor");
}

bool isExecutableFile(const QString& path) {
    // The isFile test matters because folders usually carry the executable permission too.
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

MicrophoneAccess& LauncherModel::microphone() const {
    return m_setup.microphone ? *m_setup.microphone : MicrophoneAccess::system();
}

// The run ---------------------------------------------------------------------

void LauncherModel::launchHaulnet() {
    // A request is ignored without a message while something else holds the launcher; an open
    // compatibility prompt has to be answered first.
    if (m_isRunning || m_updateSessionActive || m_setupActive || m_pendingCompatibility)
        return;
    startRun(LaunchRun::Entry::request);
}

void LauncherModel::startRun(LaunchRun::Entry entry) {
    if (m_run)
        m_run->abort();
    const LaunchRunTools tools{m_setup.timing, microphone(), *m_compatibilityService,
                               m_setup.paths.temporary};
    // Stored before start(), so that calls the run makes back into the model during its start
    // already find it in m_run.
    m_run = new LaunchRun(*m_runHost, tools, this);
    m_run->start(entry);
}

void LauncherModel::confirmCompatibilityLaunch() {
    // The prompt goes and the run starts as one change.
    const ChangeBatch batch(*this);
    // The answer counts only for what was checked. If the result was parked for ets2 and the game
    // is now ats, the games differ and the launch is cancelled; an empty pending game or
    // executable matches nothing.
    const bool stillMeant = m_pendingCompatibility && m_pendingGame == m_game &&
                            m_pendingExecutable == gameExecutablePath();
    if (!stillMeant || m_isRunning || m_updateSessionActive || m_setupActive) {
        cancelCompatibilityLaunch(true);
        return;
    }
    // The parked values go before the run starts, since a pending result would make launchHaulnet
    // refuse later requests.
    m_pendingGame.reset();
    m_pendingExecutable.reset();
    setPendingCompatibility(std::nullopt);
    startRun(LaunchRun::Entry::verifiedStart);
}

void LauncherModel::cancelCompatibilityLaunch(bool cancelSession) {
    // Tested before the prompt is cleared below. Without a pending result no session is marked
    // cancelled, so a late answer does no harm to a session it does not belong to; with
    // `cancelSession` false only the prompt goes.
    if (cancelSession && m_pendingCompatibility)
        m_activity->finish(LaunchStage::cancelled);
    m_pendingGame.reset();
    m_pendingExecutable.reset();
    setPendingCompatibility(std::nullopt);
}

void LauncherModel::stopBottle() {
    m_activity->finish(LaunchStage::cancelled);
    // The bottle the launch runs in, whatever is selected now.
    const LaunchEnvironment::Inputs machine =
        m_run && !m_run->isPreparing() ? m_run->places.machine : environmentInputs();
    // A run that has not started its script yet has touched neither Steam nor the bottle.
    const bool preparing = m_run && m_run->abort();
    if (preparing) {
        setIsRunning(false);
        setStatusMessage(LocalizedMessage(QStringLiteral("Indítás megszakítva")));
        appendLog(L("Az indítást megszakítottad. A futó Steam változatlanul megmaradt.\n"));
        return;
    }
    // With no bottle or no executable Wine server there is nothing to send, and only the running
    // flag falls.
    if (isExecutableFile(machine.wineServerPath) && !machine.bottlePath.isEmpty()) {
        appendLog(L("A CrossOver-palack folyamatainak leállítása…\n"));
        // `-k` makes the Wine server end the processes of the prefix named by its environment, so
        // program and environment both have to come from `machine`.
        const auto failure =
            BackgroundProcess::start(machine.wineServerPath, {QStringLiteral("-k")},
                                     LaunchEnvironment::processEnvironment(machine));
        if (failure)
            appendLog(L("HIBA: Nem sikerült leállítani a palackot: %@\n", *failure));
        else
            setStatusMessage(LocalizedMessage(QStringLiteral("Leállítás elküldve")));
    }
    setIsRunning(false);
}

// What the run asks of the model ---------------------------------------------------

QStringList LauncherModel::launchArguments() {
    // The order is fixed options, then the profile's own arguments, then the command: for ats the
    // list ends in "start", "dravik".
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
    // Settings changed since the last save live only in the model; storing them first lets the
    // lookup below return what the user sees now. This is why building the arguments also writes
    // to the profiles.
    saveGameProfile();
    const GameProfile profile =
        m_profiles->values().value(GameKinds::rawValue(m_game), GameProfile{});
    arguments << profile.arguments() << QStringLiteral("start") << editionName(m_game);
    return arguments;
}

void LauncherModel::hideForGame() {
    // Does nothing when the preference is off or the application has already been hidden for this
    // game.
    if (!m_windowPreferences->hideOnLaunch() || m_hiddenForGame)
        return;
    m_hiddenForGame = true;
    if (m_setup.desktop.hideApplication)
        m_setup.desktop.hideApplication();
    else
        qWarning("LauncherModel: no desktop service to hide the application with");
}

LaunchEnvironment::Inputs LauncherModel::environmentInputs() const {
    LaunchEnvironment::Inputs in;
    in.home = m_setup.paths.home;
    in.userName = LaunchEnvironment::currentUserName();
    in.launcher = m_setup.environment;
    in.temporaryDirectory = m_setup.paths.temporary;
    in.winePath = m_winePath;
    in.wineServerPath = m_wineServerPath;
    in.bottlePath = m_selectedBottlePath;
    in.cliDirectory = cliDirectory();
    in.applicationDataDirectory = applicationDataDirectory();
    return in;
}

QProcessEnvironment LauncherModel::processEnvironment() const {
    return LaunchEnvironment::processEnvironment(environmentInputs());
}

// Beside the launch ------------------------------------------------------------

void LauncherModel::openSteam() {
    const QString steam = steamPath();
    // steamPath() is "" while no bottle is chosen, which fails the existence test. Steam is a
    // Windows program that Wine loads, so it only has to exist, while Wine itself must be
    // executable.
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

} // namespace hn
