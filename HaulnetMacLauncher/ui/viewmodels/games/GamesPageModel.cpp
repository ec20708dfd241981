/*
 * Turns the state of the window, its shell model and the game details into the values the games
 * page shows, and passes the page's clicks back to them. Signals from the window and the details
 * run into refresh(), which builds a new snapshot(), compares it with m_shown and emits changed()
 * when they differ. cards() and readiness() answer from m_shown, while the other state values are
 * computed at each call. The actions that depend on the state check it again themselves, since
 * they can be invoked whatever the view has enabled.
 */
#include "ui/viewmodels/games/GamesPageModel.h"

#include "engine/l10n/L.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/games/CompatibilityBadge.h"
#include "ui/viewmodels/games/GameCard.h"
#include "ui/viewmodels/games/GameInstallation.h"
#include "ui/viewmodels/games/GamesModel.h"
#include "ui/viewmodels/games/LaunchButton.h"
#include "ui/viewmodels/games/ReadinessBadge.h"

namespace hn {
namespace {

const QString cardsKey = QStringLiteral("cards");
const QString readinessKey = QStringLiteral("readiness");

} // namespace

GamesPageModel::GamesPageModel(Services services, QObject* parent)
    : QObject(parent), m_window(services.window), m_details(services.details),
      m_microphone(std::move(services.microphone)),
      m_assistance(services.window.model(), services.details, std::move(services.privacyPane),
                   {
                       .settings = [this] { showOnSettings(assistancePart); },
                       .diagnostics = [this] { m_window.setShowDiagnostics(true); },
                   }) {
    for (GameKind game : GameKinds::allCases())
        m_artwork.insert(game, GameCard::artwork(game, services.bundle));
    // The window forwards the model's state and the language changes.
    connect(&m_window, &ContentViewModel::stateChanged, this, &GamesPageModel::refresh);
    connect(&m_window, &ContentViewModel::textsChanged, this, &GamesPageModel::refresh);
    connect(&m_details, &GamesModel::changed, this, &GamesPageModel::refresh);
    connect(&m_window, &ContentViewModel::steamOpeningChanged, this, &GamesPageModel::refresh);
    // The card is outside snapshot(), so refresh() does not reach it and it needs its own
    // connection for a language change.
    connect(&m_window, &ContentViewModel::textsChanged, &m_assistance,
            &AssistanceCardModel::refresh);
    // Taken last because cardsNow() reads m_artwork, which is filled above. Without this first
    // snapshot, cards() and readiness() would return empty lists until a signal arrived.
    m_shown = snapshot();
}

// A value that is missing here cannot cause changed() by itself. showsStop needs no entry: it is
// the exact opposite of cardsEnabled, so both flip together. Texts are stored already translated,
// which is how a language change makes the map differ.
QVariantMap GamesPageModel::snapshot() const {
    return {
        {cardsKey, cardsNow()},
        {QStringLiteral("cardsEnabled"), cardsEnabled()},
        {QStringLiteral("caption"), caption()},
        {QStringLiteral("statusLine"), statusLine()},
        {QStringLiteral("launchButton"), launchButton()},
        {QStringLiteral("compatibilityBadge"), compatibilityBadge()},
        {readinessKey, readinessNow()},
        {QStringLiteral("installEnabled"), installEnabled()},
    };
}

void GamesPageModel::refresh() {
    QVariantMap now = snapshot();
    if (now == m_shown)
        return;
    // Stored before the signal goes out, because a view that reacts to changed() reads cards() and
    // readiness() straight from m_shown.
    m_shown = std::move(now);
    emit changed();
}

ShellModel& GamesPageModel::shell() const {
    return m_window.model();
}

bool GamesPageModel::microphoneAuthorized() const {
    return m_microphone() == MicrophoneStatus::authorized;
}

// Works for a game that is not selected too: the profile is the one stored for the asked game,
// while the bottle path and the live directory are read without naming a game, so the selected
// game is passed along with them.
bool GamesPageModel::isInstalled(GameKind game) const {
    return GameInstallation{
        .game = game,
        .selectedGame = shell().game(),
        .profile = m_details.storedProfile(game),
        .selectedBottlePath = m_details.selectedBottlePath(),
        .liveGameDirectory = m_details.gameDirectory(),
    }
        .isInstalled();
}

QVariantList GamesPageModel::cards() const {
    return m_shown.value(cardsKey).toList();
}

QVariantList GamesPageModel::cardsNow() const {
    QVariantList list;
    for (GameKind game : GameKinds::allCases()) {
        const GameCard card{.game = game,
                            .selected = shell().game() == game,
                            .installed = isInstalled(game),
                            .artworkUrl = m_artwork.value(game)};
        list << card.toMap();
    }
    return list;
}

bool GamesPageModel::cardsEnabled() const {
    return !shell().isRunning();
}

QString GamesPageModel::caption() const {
    // The game's full name in capitals, never translated.
    return GameKinds::rawValue(shell().game()).toUpper();
}

// The first matching case wins, and the microphone is read only when the shell is idle and ready.
// Ready without authorization therefore gives the microphone text, while not ready gives the setup
// text whatever the microphone's status.
QString GamesPageModel::statusLine() const {
    if (shell().isRunning())
        return shell().statusText();
    if (!shell().isReady())
        return L(QStringLiteral("Az induláshoz fejezd be a beállítást."));
    return microphoneAuthorized() ? L(QStringLiteral("Minden készen áll az induláshoz."))
                                  : L(QStringLiteral("Még egy mikrofonengedély szükséges."));
}

bool GamesPageModel::showsStop() const {
    return shell().isRunning();
}

QVariantMap GamesPageModel::launchButton() const {
    return LaunchButton::of(shell().isRunning(), shell().isReady(), shell().updateSessionActive())
        .toMap();
}

bool GamesPageModel::hasCompatibility() const {
    return m_details.compatibility().has_value();
}

QVariantMap GamesPageModel::compatibilityBadge() const {
    const auto result = m_details.compatibility();
    return result ? CompatibilityBadge::of(*result).toMap() : QVariantMap();
}

QVariantList GamesPageModel::readiness() const {
    return m_shown.value(readinessKey).toList();
}

QVariantList GamesPageModel::readinessNow() const {
    QVariantList list;
    for (const ReadinessBadge& badge : ReadinessBadge::strip(m_details.checks()))
        list << badge.toMap();
    return list;
}

bool GamesPageModel::installEnabled() const {
    return !shell().isRunning() && !m_window.steamOpening();
}

void GamesPageModel::selectGame(int index) {
    const auto& games = GameKinds::allCases();
    // The index comes from the view, so both ends are checked; an index equal to the number of
    // games is refused as well.
    if (!cardsEnabled() || index < 0 || index >= int(games.size()))
        return;
    shell().setGame(games[index]);
    shell().refreshStatus();
}

void GamesPageModel::launch() {
    ShellModel& model = shell();
    // Uses the same rule that draws the button, so the two cannot disagree. Ready with an update
    // session active returns here; idle, not ready and no update session goes on to the setup path
    // below.
    if (!LaunchButton::of(model.isRunning(), model.isReady(), model.updateSessionActive()).enabled)
        return;
    if (model.isReady()) {
        m_window.requestLaunch();
        return;
    }
    model.launchHaulnet();
    showOnSettings(assistancePart);
}

void GamesPageModel::stop() {
    if (showsStop())
        m_window.stopBottle();
}

void GamesPageModel::openSteam() {
    // Also ignores a second request while Steam is still opening.
    if (installEnabled())
        m_window.openSteam();
}

void GamesPageModel::openSettings() {
    showOnSettings(checksPart);
}

void GamesPageModel::showOnSettings(const QString& part) {
    m_window.showOnPage(LauncherPage::settings, part);
}

} // namespace hn
