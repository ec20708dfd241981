#pragma once

#include "engine/core/GameKind.h"
#include "platform/core/Bundle.h"
#include "ui/viewmodels/MicrophoneStatus.h"
#include "ui/viewmodels/games/AssistanceCardModel.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

namespace hn {

class ContentViewModel;
class GamesModel;
class ShellModel;

// The games page: the two game cards, the launch panel with its button, the
// stop button and the status line, the version badge, the assistance card,
// the readiness strip and the install row. Every rule of the page lives
// here; the page's view only lays it out.
class GamesPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // GameCard::toMap of each game, in GameKinds::allCases() order.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(bool cardsEnabled READ cardsEnabled NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(bool showsStop READ showsStop NOTIFY changed)
    // LaunchButton::toMap.
    Q_PROPERTY(QVariantMap launchButton READ launchButton NOTIFY changed)
    Q_PROPERTY(bool hasCompatibility READ hasCompatibility NOTIFY changed)
    Q_PROPERTY(QVariantMap compatibilityBadge READ compatibilityBadge NOTIFY changed)
    Q_PROPERTY(hn::AssistanceCardModel* assistance READ assistance CONSTANT)
    // ReadinessBadge::toMap of the four badges.
    Q_PROPERTY(QVariantList readiness READ readiness NOTIFY changed)
    Q_PROPERTY(bool installEnabled READ installEnabled NOTIFY changed)

public:
    struct Services {
        ContentViewModel& window;
        GamesModel& details;
        MicrophoneStatusReader microphone;
        MicrophonePrivacyPane privacyPane;
        Bundle bundle; // where the game pictures are
    };

    explicit GamesPageModel(Services services, QObject* parent = nullptr);

    QVariantList cards() const;
    bool isInstalled(GameKind game) const;
    bool cardsEnabled() const;
    QString caption() const;
    QString statusLine() const;
    bool showsStop() const;
    QVariantMap launchButton() const;
    bool hasCompatibility() const;
    QVariantMap compatibilityBadge() const;
    AssistanceCardModel* assistance() { return &m_assistance; }
    QVariantList readiness() const;
    bool installEnabled() const;

    // A click on the card of the game at `index` in GameKinds::allCases().
    Q_INVOKABLE void selectGame(int index);
    // The parts of the settings page that the games page sends the user to
    // (their names on that page): the card that explains the launch issue,
    // and the readiness list.
    static inline const QString assistancePart = QStringLiteral("settingsAssistanceCard");
    static inline const QString checksPart = QStringLiteral("checksPanel");
    // This page's own card of the launch issue, which a window brought back after a failed
    // launch shows.
    static inline const QString issuePart = QStringLiteral("assistanceCard");

    // The launch button (also Return): through the microphone gate when
    // ready; otherwise the model records the first missing requirement and
    // the settings page shows the card that explains it.
    Q_INVOKABLE void launch();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void openSteam();
    // A readiness badge: the settings page shows the readiness list.
    Q_INVOKABLE void openSettings();

signals:
    // Sent only when something the page shows has changed: the model
    // notifies on every published set, also of values the page does not
    // show, and the page must not be rebuilt for those.
    void changed();

private:
    // What the page shows, as the last refresh found it. The cards and the badges are read
    // from it: the view reads them many times per change, and each computation asks the
    // file system whether a game is installed.
    QVariantMap snapshot() const;
    QVariantList cardsNow() const;
    QVariantList readinessNow() const;
    void refresh();
    ShellModel& shell() const;
    bool microphoneAuthorized() const;
    void showOnSettings(const QString& part);

    ContentViewModel& m_window;
    GamesModel& m_details;
    MicrophoneStatusReader m_microphone;
    // The bundle's game pictures, looked up once: the page is refreshed on
    // every model notification.
    QMap<GameKind, QUrl> m_artwork;
    AssistanceCardModel m_assistance;
    QVariantMap m_shown;
};

} // namespace hn
