#pragma once

#include "ui/viewmodels/LauncherPage.h"
#include "ui/viewmodels/MicrophoneStatus.h"
#include "ui/viewmodels/PressGuard.h"
#include "ui/viewmodels/ShellModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

namespace hn {

class NotificationCenter;
class UserDefaults;

// The main window's state and flow: the page shown, the follow flag of the
// console, the four sheets with their dismiss rules, the status pill, the
// launch gate before the microphone decision, and the answers to the quick
// launch and the settings command, and the press rules of the controls that
// stop a launch or open Steam. Every rule of the window lives here; the QML
// only binds to it.
class ContentViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(int page READ pageIndex WRITE setPageIndex NOTIFY pageChanged)
    Q_PROPERTY(QVariantList pages READ pages NOTIFY textsChanged)
    Q_PROPERTY(bool followLog READ followLog WRITE setFollowLog NOTIFY followLogChanged)
    Q_PROPERTY(bool showMicrophoneIntro READ showMicrophoneIntro WRITE setShowMicrophoneIntro NOTIFY
                   sheetsChanged)
    Q_PROPERTY(bool showSetup READ showSetup WRITE setShowSetup NOTIFY sheetsChanged)
    Q_PROPERTY(
        bool showDiagnostics READ showDiagnostics WRITE setShowDiagnostics NOTIFY sheetsChanged)
    Q_PROPERTY(bool showCompatibilityPrompt READ showCompatibilityPrompt NOTIFY stateChanged)
    Q_PROPERTY(bool sheetShown READ sheetShown NOTIFY sheetShownChanged)
    Q_PROPERTY(bool launchAfterPermission READ launchAfterPermission NOTIFY sheetsChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY stateChanged)
    Q_PROPERTY(QString sidebarStatusText READ sidebarStatusText NOTIFY stateChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(bool steamOpening READ steamOpening NOTIFY steamOpeningChanged)

public:
    // How long a press of Open Steam holds the control: Steam under Wine takes
    // seconds to show its window, and the model starts it without hearing
    // when it is up, so the window gives it this long.
    static constexpr PressGuard::Duration steamOpeningTime{10000};
    // The stored view setting the setup wizard writes when it is finished.
    static inline const QString setupCompletedVersionKey = QStringLiteral("setupCompletedVersion");

    // `info` is the bundle's information dictionary; `defaults` keeps the
    // two stored view settings; `center` delivers the in-process
    // notifications; `clock` times the press rules.
    ContentViewModel(ShellModel& model, UserDefaults& defaults, MicrophoneStatusReader microphone,
                     QVariantMap info, NotificationCenter& center, UiClock clock = steadyUiClock(),
                     QObject* parent = nullptr);

    ShellModel& model() const { return m_model; }
    // The clock of the window's press rules, for the views' own.
    const UiClock& clock() const { return m_clock; }

    LauncherPage page() const { return m_page; }
    void setPage(LauncherPage page);
    int pageIndex() const { return LauncherPages::index(m_page); }
    void setPageIndex(int index) { setPage(LauncherPages::fromIndex(index)); }
    // Opens `page` to show the item named `part` on it (the card or the
    // list that explains what sent the user there): the page scrolls it
    // into view, at once or as soon as it is made.
    void showOnPage(LauncherPage page, const QString& part);
    // The part the page at `index` is to show, handed out once; empty when
    // there is none, also after the user went to another page.
    Q_INVOKABLE QString takePart(int index);
    // One map per page: id, icon, title, shortcut, in sidebar order.
    QVariantList pages() const { return m_pages; }

    bool followLog() const { return m_followLog; }
    void setFollowLog(bool follow);

    bool showMicrophoneIntro() const { return m_showMicrophoneIntro; }
    // Closing the sheet (false after true) runs its dismiss handler.
    void setShowMicrophoneIntro(bool show);
    bool showSetup() const { return m_showSetup; }
    // Closing the wizard ends the model's setup phase.
    void setShowSetup(bool show);
    bool showDiagnostics() const { return m_showDiagnostics; }
    void setShowDiagnostics(bool show);
    bool showCompatibilityPrompt() const { return m_model.hasPendingCompatibility(); }
    // Any of the four sheets is in front: the window's own keys (pages,
    // settings, Return) wait until it is gone.
    bool sheetShown() const;
    bool launchAfterPermission() const { return m_launchAfterPermission; }

    bool microphoneOnboardingShown() const;
    qint64 setupCompletedVersion() const;

    bool running() const { return m_model.isRunning(); }
    QString statusText() const;
    QColor statusColor() const;
    QString sidebarStatusText() const;
    QString versionText() const { return m_versionText; }

    // "v" + CFBundleShortVersionString (or "1.4.4") + " BETA" on the beta channel.
    static QString versionText(const QVariantMap& info);

    // The launch gate: straight to the model with microphone access, else
    // through the microphone sheet.
    Q_INVOKABLE void requestLaunch();
    // The model's actions that the window's controls call. Stopping is
    // ignored for a moment after the stop buttons appear (they come up where
    // the pointer may still be clicking), and opening Steam while an opening
    // is under way does nothing.
    Q_INVOKABLE void stopBottle() { callModelAction(ModelAction::stopBottle); }
    Q_INVOKABLE void openSteam() { callModelAction(ModelAction::openSteam); }
    Q_INVOKABLE void copyLog() { callModelAction(ModelAction::copyLog); }
    Q_INVOKABLE void clearLog() { callModelAction(ModelAction::clearLog); }
    // Every model action of the window and its sheets passes here, so the
    // press rules cannot be bypassed.
    void callModelAction(ModelAction action);

    // An Open Steam press is under way (steamOpeningTime since it, as last
    // announced through steamOpeningChanged).
    bool steamOpening() const { return m_steamOpening; }

    // The window's content has appeared.
    Q_INVOKABLE void handleAppear();
    // The window was closed, and is shown again (the tray, a later start): its content
    // appears again, as that of a window opened anew would.
    void windowClosed() { m_closed = true; }
    void windowShown();
    // The user closed the compatibility prompt without one of its buttons.
    Q_INVOKABLE void dismissCompatibilityPrompt();
    // The microphone sheet's two callbacks.
    Q_INVOKABLE void microphoneFinished();
    Q_INVOKABLE void microphoneLater();

    void handleShowAdvanced();
    void handleQuickLaunch(const QVariant& object);

    // The language changed: every text of the window is read again.
    void retranslate();

signals:
    void pageChanged();
    // showOnPage asked a page to show a part of it (takePart).
    void partRequested();
    void followLogChanged();
    void sheetsChanged();
    void sheetShownChanged();
    void stateChanged();
    void textsChanged();
    // The content appeared and the status is fresh: the update driver attaches here.
    void appeared();
    void steamOpeningChanged();

private:
    bool microphoneAuthorized() const;
    void handleNotification(const QString& name, const QVariant& object);
    void handleMicrophoneSheetDismiss();
    void updateSheetShown();
    void updateSteamOpening();
    static QVariantList pagesNow();

    ShellModel& m_model;
    UserDefaults& m_defaults;
    MicrophoneStatusReader m_microphone;
    UiClock m_clock;
    QString m_versionText;
    // The sidebar's entries in the current language, made again at each
    // change of language: the sidebar reads them once per entry.
    QVariantList m_pages = pagesNow();

    LauncherPage m_page = LauncherPage::games;
    QString m_part;
    bool m_followLog = true;
    bool m_showMicrophoneIntro = false;
    bool m_launchAfterPermission = false;
    bool m_showSetup = false;
    bool m_showDiagnostics = false;
    // The last value announced through sheetShownChanged.
    bool m_sheetShown = false;
    // The window was closed and has not been shown since.
    bool m_closed = false;

    // The stop buttons are shown exactly while a launch runs.
    PressGuard m_stopGuard;
    PressGuard m_steamGuard;
    // The last value announced through steamOpeningChanged.
    bool m_steamOpening = false;
    // Ends the opening on screen when its time is up.
    QTimer m_steamTimer;
};

} // namespace hn
