#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

namespace hn {

class ContentViewModel;
class GamesModel;
class SettingsModel;

// The settings page: the interface language, the game and where it lives
// (game, bottle, game folder, the fixed graphics values) and the readiness
// list with its re-check, data-folder and microphone buttons. Its cards
// (tools, assistance, profile, transfer) have view models of their own.
// Every text, option list and enable rule of the page lives here.
class SettingsPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QVariantList languageOptions READ languageOptions CONSTANT)
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY changed)
    Q_PROPERTY(QVariantList gameOptions READ gameOptions CONSTANT)
    Q_PROPERTY(int gameIndex READ gameIndex NOTIFY changed)
    Q_PROPERTY(QVariantList bottleOptions READ bottleOptions NOTIFY changed)
    Q_PROPERTY(int bottleIndex READ bottleIndex NOTIFY changed)
    Q_PROPERTY(QString bottleRefusal READ bottleRefusal NOTIFY changed)
    Q_PROPERTY(QString folderText READ folderText NOTIFY changed)
    Q_PROPERTY(QString folderHint READ folderHint NOTIFY changed)
    Q_PROPERTY(QString graphicsText READ graphicsText CONSTANT)
    Q_PROPERTY(QString desktopText READ desktopText NOTIFY changed)
    // One {"id", "title", "detail", "ok", "symbol", "color"} map per readiness row.
    Q_PROPERTY(QVariantList checks READ checks NOTIFY changed)
    Q_PROPERTY(bool locationEnabled READ locationEnabled NOTIFY changed)
    Q_PROPERTY(bool recheckEnabled READ recheckEnabled NOTIFY changed)

public:
    struct Services {
        ContentViewModel& window;
        SettingsModel& settings;
        GamesModel& details;
    };

    explicit SettingsPageModel(Services services, QObject* parent = nullptr);

    // Every fixed text of the page by its place: "title", "subtitle",
    // "language", "languagePicker", "languageHelp", "languageNote",
    // "location", "game", "gamePicker", "bottle", "bottleHelp",
    // "bottlePicker", "browse", "folder", "reset", "msync", "valuesNote",
    // "checks", "recheck", "dataFolder", "microphone".
    QVariantMap texts() const;

    static QVariantList languageOptions();
    int languageIndex() const;
    static QVariantList gameOptions();
    int gameIndex() const;
    // "Nincs palack" with the empty path while no bottle is listed, else one
    // row per bottle, by path.
    QVariantList bottleOptions() const;
    int bottleIndex() const;
    // Why the folder just chosen as a bottle was refused; "" when none was.
    QString bottleRefusal() const;
    QString folderText() const;
    // The whole folder, for the help tag; empty while none is set.
    QString folderHint() const;
    // The folder text in the box's two lines of `lineCharacters` characters
    // (PathLines). The view passes the folder text itself, so its binding
    // follows the folder.
    Q_INVOKABLE static QString folderLines(const QString& text, int lineCharacters);
    static QString graphicsText();
    QString desktopText() const;
    QVariantList checks() const;

    // Off while a launch, an update, the setup or a version decision is under way.
    bool locationEnabled() const;
    bool recheckEnabled() const;

    // Each action tests its rule again when it runs and then does nothing.
    // The language, the data folder and the microphone work in every state.
    Q_INVOKABLE void chooseLanguage(int index);
    Q_INVOKABLE void chooseGame(int index);
    Q_INVOKABLE void chooseBottleOption(int index);
    Q_INVOKABLE void chooseBottle();
    Q_INVOKABLE void chooseGameDirectory();
    Q_INVOKABLE void resetGameDirectory();
    Q_INVOKABLE void recheck();
    Q_INVOKABLE void openDataFolder();
    // Opens the onboarding sheet with no launch waiting behind it.
    Q_INVOKABLE void openMicrophone();

signals:
    // Sent only when something the page shows has changed.
    void changed();

private:
    QVariantMap snapshot() const;
    void refresh();

    ContentViewModel& m_window;
    SettingsModel& m_settings;
    GamesModel& m_details;
    QVariantMap m_shown;
};

} // namespace hn
