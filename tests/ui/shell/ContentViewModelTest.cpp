/*
 * Drives a ContentViewModel through the calls its views make and checks which sheet opens, which
 * page shows and which operations reach the model. The model is scripted: it records operations as
 * strings in its calls list and takes whole states through apply. Launches come in two ways,
 * through requestLaunch and through a notification posted to the center, and the tests pin when
 * each one goes through, waits or is dropped. The microphone status, the stored defaults and the
 * center are held by the fixture, so a test can change them around a living window.
 */
#include "ui/viewmodels/ContentViewModel.h"

#include "engine/l10n/L.h"
#include "engine/l10n/L10n.h"
#include "kit/BuildPaths.h"
#include "platform/core/MemoryUserDefaults.h"
#include "ui/app/NotificationCenter.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/LauncherStyle.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace hn {
namespace {

using State = ScriptedShellModel::State;

// The window is built on first use and not in SetUp, so a test can put values into the defaults or
// change the microphone before the window exists. A test that only posts notifications or changes
// the model has to call window() once first, or nothing is listening.
class ContentViewModelTest : public ::testing::Test {
protected:
    void SetUp() override { test::uiTestApp(); }

    // Builds the window on the first call and returns the same one afterwards, so state such as an
    // open sheet carries over between calls in a test.
    ContentViewModel& window() {
        if (!m_window) {
            m_window = std::make_unique<ContentViewModel>(
                model, defaults, [this] { return microphone; }, info, center);
        }
        return *m_window;
    }

    // Stored version 1 is enough to keep the setup sheet closed on appear, which leaves room for
    // the microphone sheet.
    void setupDone() { defaults.setValue(QStringLiteral("setupCompletedVersion"), 1); }

    ScriptedShellModel model;
    MemoryUserDefaults defaults;
    // Read through the callback given to the window, so an assignment in the middle of a test
    // counts as the user's answer without building a new window.
    MicrophoneStatus microphone = MicrophoneStatus::authorized;
    QVariantMap info;
    NotificationCenter center;

private:
    // Declared last so that it is destroyed first, while the model, the defaults and the center
    // handed to it still exist.
    std::unique_ptr<ContentViewModel> m_window;
};

TEST_F(ContentViewModelTest, AppearOpensAtMostOneSheetSetupFirst) {
    struct Case {
        qint64 setupVersion;
        bool onboardingShown;
        MicrophoneStatus status;
        bool setup;
        bool microphone;
    };
    // Setup wins over the microphone: the first row would qualify for both sheets and gets only
    // setup. With setup done, the microphone sheet opens only for a status not yet determined and
    // an intro not yet shown, so a denied status opens nothing here.
    const Case cases[] = {
        {0, false, MicrophoneStatus::notDetermined, true, false},
        {0, true, MicrophoneStatus::authorized, true, false},
        {1, false, MicrophoneStatus::notDetermined, false, true},
        {1, true, MicrophoneStatus::notDetermined, false, false},
        {1, false, MicrophoneStatus::denied, false, false},
        {2, false, MicrophoneStatus::authorized, false, false},
    };
    for (const Case& c : cases) {
        ScriptedShellModel scripted;
        MemoryUserDefaults store(
            {{QStringLiteral("setupCompletedVersion"), c.setupVersion},
             {QStringLiteral("microphoneOnboardingShown"), c.onboardingShown}});
        // Each row gets its own model, store and window, because a sheet opened or a flag stored
        // by one row would decide the next.
        ContentViewModel vm(
            scripted, store, [&] { return c.status; }, {}, center);
        QSignalSpy appeared(&vm, &ContentViewModel::appeared);
        vm.handleAppear();
        SCOPED_TRACE(testing::Message() << "setup " << c.setupVersion << " shown "
                                        << c.onboardingShown << " status " << int(c.status));
        EXPECT_EQ(vm.showSetup(), c.setup);
        EXPECT_EQ(scripted.setupActive(), c.setup);
        EXPECT_EQ(vm.showMicrophoneIntro(), c.microphone);
        // A sheet opened by appearing has no launch waiting behind it.
        EXPECT_FALSE(vm.launchAfterPermission());
        // The refresh has to come before any other operation the window asks of the model.
        EXPECT_EQ(scripted.calls.first(), QStringLiteral("refreshStatus"));
        EXPECT_EQ(appeared.count(), 1);
    }
}

TEST_F(ContentViewModelTest, ClosingTheSetupWizardEndsTheSetupPhase) {
    window().handleAppear();
    ASSERT_TRUE(model.setupActive());
    // Closes the sheet through the property. The phase in the model must end with it, since a
    // model left in setup keeps dropping quick launches.
    window().setShowSetup(false);
    EXPECT_FALSE(model.setupActive());
    EXPECT_FALSE(window().showSetup());
}

// The launch gate and the microphone sheet's three ways out.
TEST_F(ContentViewModelTest, LaunchGateFollowsTheMicrophoneDecision) {
    // Two ways out are calls of their own; Escape only sets the sheet's property to false, so the
    // setter has to settle the waiting launch too.
    enum class Exit { finish, later, escape };
    struct Case {
        const char* name;
        MicrophoneStatus before;
        MicrophoneStatus after;
        Exit exit;
        int launches;
    };
    // The launch needs both an authorized status at the moment of closing and a way out other than
    // "later". Escape after granting therefore launches once, while "later" after granting
    // launches nothing.
    const Case cases[] = {
        {"granted in the sheet, finished", MicrophoneStatus::notDetermined,
         MicrophoneStatus::authorized, Exit::finish, 1},
        {"granted, closed with Escape", MicrophoneStatus::notDetermined,
         MicrophoneStatus::authorized, Exit::escape, 1},
        {"granted but not now", MicrophoneStatus::notDetermined, MicrophoneStatus::authorized,
         Exit::later, 0},
        {"denied, finished", MicrophoneStatus::denied, MicrophoneStatus::denied, Exit::finish, 0},
        {"restricted, escape", MicrophoneStatus::restricted, MicrophoneStatus::restricted,
         Exit::escape, 0},
    };
    setupDone();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window and model live through all rows, so the record starts empty and the launch
        // counts below belong to one row.
        model.calls.clear();
        microphone = c.before;
        window().requestLaunch();
        // The sheet opens here even for denied and restricted, and from the second row on although
        // the intro is already stored as shown. That flag holds back only the sheet on appear, not
        // the one a launch asks for.
        EXPECT_TRUE(window().showMicrophoneIntro());
        EXPECT_TRUE(window().launchAfterPermission());
        // The launch waits while the sheet is open.
        EXPECT_EQ(model.calls.count(QStringLiteral("launchHaulnet")), 0);
        // Stands for the answer given while the sheet is open; the window has to ask for the
        // status again on the way out and not use the one from requestLaunch.
        microphone = c.after;
        if (c.exit == Exit::finish)
            window().microphoneFinished();
        else if (c.exit == Exit::later)
            window().microphoneLater();
        else
            window().setShowMicrophoneIntro(false);
        EXPECT_EQ(model.calls.count(QStringLiteral("launchHaulnet")), c.launches);
        EXPECT_FALSE(window().showMicrophoneIntro());
        // Dropped on each way out, also when nothing was launched, so that a refused launch can't
        // start from a later sheet.
        EXPECT_FALSE(window().launchAfterPermission());
        EXPECT_TRUE(defaults.boolValue(QStringLiteral("microphoneOnboardingShown")));
    }
}

// The fixture starts out authorized and with an empty store. Comparing the whole list shows that
// the launch is the only operation recorded.
TEST_F(ContentViewModelTest, AuthorizedLaunchGoesStraightToTheModel) {
    window().requestLaunch();
    EXPECT_EQ(model.calls, QStringList{QStringLiteral("launchHaulnet")});
    EXPECT_FALSE(window().showMicrophoneIntro());
}

TEST_F(ContentViewModelTest, IntroOpenedWithoutALaunchNeverLaunches) {
    microphone = MicrophoneStatus::notDetermined;
    setupDone();
    window().handleAppear();
    ASSERT_TRUE(window().showMicrophoneIntro());
    // Granted and finished, like the first row of the launch gate test, but the sheet came from
    // handleAppear. Only requestLaunch sets a launch waiting.
    microphone = MicrophoneStatus::authorized;
    window().microphoneFinished();
    EXPECT_EQ(model.calls.count(QStringLiteral("launchHaulnet")), 0);
}

TEST_F(ContentViewModelTest, QuickLaunchIsDroppedWhileAnythingIsUnderWay) {
    struct Case {
        const char* name;
        State state;
        bool diagnostics;
    };
    State running;
    running.running = true;
    State updating;
    updating.updateSessionActive = true;
    State setup;
    setup.setupActive = true;
    State pending;
    pending.pendingCompatibility = true;
    // The first four rows block through the model's state. The last has a default state and blocks
    // through the window's own diagnostics sheet.
    const Case cases[] = {
        {"running", running, false},    {"updating", updating, false},
        {"setup", setup, false},        {"version decision", pending, false},
        {"diagnostics open", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.apply(c.state);
        // Cleared after the state is applied, so the list holds only what the window does from
        // here on.
        model.calls.clear();
        window().setShowDiagnostics(c.diagnostics);
        // Neither the page nor the game posted below is what a dropped launch should leave behind:
        // console is not the games page and ats is not the model's ets2, so a partial reaction
        // would show.
        window().setPage(LauncherPage::console);
        center.post(Notifications::launcherQuickLaunch, QVariant::fromValue(GameKind::ats));
        EXPECT_TRUE(model.calls.isEmpty()) << model.calls.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(model.game(), GameKind::ets2);
        EXPECT_EQ(window().page(), LauncherPage::console);
    }
}

TEST_F(ContentViewModelTest, QuickLaunchOfTheOtherGameSwitchesClearsAndLaunches) {
    window().setPage(LauncherPage::servers);
    center.post(Notifications::launcherQuickLaunch, QVariant::fromValue(GameKind::ats));
    EXPECT_EQ(model.game(), GameKind::ats);
    EXPECT_EQ(window().page(), LauncherPage::games);
    // The order matters: the game changes first, the old game's version result and issue are
    // cleared next, and the launch comes last, so it starts with nothing left over from the other
    // game.
    EXPECT_EQ(model.calls,
              (QStringList{QStringLiteral("setGame(American Truck Simulator)"),
                           QStringLiteral("clearCompatibility"), QStringLiteral("clearIssue"),
                           QStringLiteral("launchHaulnet")}));
}

TEST_F(ContentViewModelTest, QuickLaunchIgnoresAnObjectThatIsNoGame) {
    // Builds the window so that it listens; without this the test would pass with nobody receiving
    // the posts.
    window();
    // The object must hold a GameKind itself. A number or a game's name is not converted into one.
    for (const QVariant& object : {QVariant(), QVariant(1), QVariant(QStringLiteral("ats"))})
        center.post(Notifications::launcherQuickLaunch, object);
    EXPECT_TRUE(model.calls.isEmpty());
}

TEST_F(ContentViewModelTest, SettingsCommandSwitchesThePageAndKeepsSheets) {
    window().setShowDiagnostics(true);
    // Unlike a quick launch, this command is carried out while the diagnostics sheet is open.
    center.post(Notifications::showLauncherAdvanced);
    EXPECT_EQ(window().page(), LauncherPage::settings);
    EXPECT_TRUE(window().showDiagnostics());
}

TEST_F(ContentViewModelTest, GameChangeClearsBothFolderChangeOnlyTheVersionResult) {
    window();
    model.moveGameDirectory();
    // The whole list is compared: a moved folder makes the version result stale but leaves the
    // issue standing.
    EXPECT_EQ(model.calls, QStringList{QStringLiteral("clearCompatibility")});
    model.calls.clear();
    model.setGame(GameKind::ats);
    // Looks for single entries because setGame records a call of its own; the full order is pinned
    // by the quick launch test.
    EXPECT_TRUE(model.calls.contains(QStringLiteral("clearIssue")));
    EXPECT_TRUE(model.calls.contains(QStringLiteral("clearCompatibility")));
}

TEST_F(ContentViewModelTest, CompatibilityPromptCancelsOnlyWhenDismissedWithAResultParked) {
    State pending;
    pending.pendingCompatibility = true;
    model.apply(pending);
    // The prompt has no switch of its own here: it shows because the model holds a pending result.
    EXPECT_TRUE(window().showCompatibilityPrompt());
    window().dismissCompatibilityPrompt();
    EXPECT_EQ(model.calls, QStringList{QStringLiteral("cancelCompatibilityLaunch(true)")});

    model.calls.clear();
    // A default state has no pending result, so a dismissal that comes now must not cancel
    // anything.
    model.apply({});
    window().dismissCompatibilityPrompt();
    EXPECT_TRUE(model.calls.isEmpty());
}

TEST_F(ContentViewModelTest, SheetShownWhileAnySheetIsInFront) {
    setupDone();
    // Counts changes of the combined value, not of single sheets.
    QSignalSpy changes(&window(), &ContentViewModel::sheetShownChanged);
    EXPECT_FALSE(window().sheetShown());
    window().setShowDiagnostics(true);
    window().setShowSetup(true);
    EXPECT_TRUE(window().sheetShown());
    window().setShowDiagnostics(false);
    EXPECT_TRUE(window().sheetShown()) << "the setup sheet is still in front";
    window().setShowSetup(false);
    EXPECT_FALSE(window().sheetShown());
    // One change when diagnostics opens and one when setup closes. Setup opening and diagnostics
    // closing in between leave the value true and must stay silent.
    EXPECT_EQ(changes.count(), 2);

    State pending;
    pending.pendingCompatibility = true;
    model.apply(pending);
    EXPECT_TRUE(window().sheetShown());
    model.apply({});
    EXPECT_FALSE(window().sheetShown());
    microphone = MicrophoneStatus::notDetermined;
    window().requestLaunch();
    EXPECT_TRUE(window().sheetShown());
    // The two from before, then the prompt on, the prompt off and the microphone sheet on: 2 + 3 =
    // 5.
    EXPECT_EQ(changes.count(), 5);
}

TEST_F(ContentViewModelTest, StatusPillAndSidebarFollowTheModel) {
    struct Case {
        bool running;
        bool ready;
        MicrophoneStatus status;
        const char* pill;
        bool green;
        const char* sidebar;
    };
    // Running wins over ready in the pill, and a missing permission wins over ready. Green needs
    // all three: not running, ready and authorized. The sidebar text depends on running alone, so
    // it stays the same in the last four rows.
    const Case cases[] = {
        {true, true, MicrophoneStatus::authorized, "Folyamatban", false, "Játékfolyamat aktív"},
        {false, true, MicrophoneStatus::authorized, "Indításra kész", true, "Beépített konzol"},
        {false, true, MicrophoneStatus::denied, "Engedély szükséges", false, "Beépített konzol"},
        {false, true, MicrophoneStatus::notDetermined, "Engedély szükséges", false,
         "Beépített konzol"},
        {false, false, MicrophoneStatus::authorized, "Beállítás szükséges", false,
         "Beépített konzol"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pill);
        State state;
        state.running = c.running;
        state.ready = c.ready;
        model.apply(state);
        // Changed without any signal; the texts below must still follow it.
        microphone = c.status;
        // The expected text goes through L as well, so the comparison doesn't depend on the
        // language in use.
        EXPECT_EQ(window().statusText(), L(QString::fromUtf8(c.pill)));
        EXPECT_EQ(window().statusColor(),
                  c.green ? LauncherStyle::green() : LauncherStyle::amber());
        EXPECT_EQ(window().sidebarStatusText(), L(QString::fromUtf8(c.sidebar)));
    }
}

// versionText is static and needs only the map, so no fixture is used.
TEST(ContentViewModelVersion, VersionTextFromTheInformationDictionary) {
    struct Case {
        QVariantMap info;
        const char* text;
    };
    const QString version = QStringLiteral("CFBundleShortVersionString");
    const QString channel = QStringLiteral("HNXReleaseChannel");
    // Only the exact channel "beta" adds the suffix; "Beta" and "stable" add nothing. A version
    // that is missing or not a string, like the number 2, gives the fallback v1.4.4, which still
    // takes the suffix.
    const Case cases[] = {
        {{{version, QStringLiteral("2.0.1")}}, "v2.0.1"},
        {{{version, QStringLiteral("2.0.1")}, {channel, QStringLiteral("beta")}}, "v2.0.1 BETA"},
        {{{version, QStringLiteral("2.0.1")}, {channel, QStringLiteral("Beta")}}, "v2.0.1"},
        {{{version, QStringLiteral("2.0.1")}, {channel, QStringLiteral("stable")}}, "v2.0.1"},
        {{{version, 2}}, "v1.4.4"},
        {{}, "v1.4.4"},
        {{{channel, QStringLiteral("beta")}}, "v1.4.4 BETA"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContentViewModel::versionText(c.info), QString::fromUtf8(c.text));
}

TEST_F(ContentViewModelTest, PagesInSidebarOrderWithTheirShortcuts) {
    const QVariantList pages = window().pages();
    // The position in this list is also the page index and, plus one, the shortcut: servers is
    // index 3 and Ctrl+4.
    const char* ids[] = {"games", "settings", "console", "servers", "updates"};
    ASSERT_EQ(pages.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const QVariantMap page = pages[i].toMap();
        EXPECT_EQ(page.value(QStringLiteral("id")).toString(), QString::fromLatin1(ids[i]));
        EXPECT_EQ(page.value(QStringLiteral("shortcut")).toString(),
                  QStringLiteral("Ctrl+%1").arg(i + 1));
    }
    window().setPageIndex(3);
    EXPECT_EQ(window().page(), LauncherPage::servers);
    // An index past the end goes to games and does not stay on servers, the page shown before.
    window().setPageIndex(9);
    EXPECT_EQ(window().page(), LauncherPage::games);
}

// The sidebar's titles are kept between changes of language; a change gives the new
// language's titles, and the window says so.
TEST_F(ContentViewModelTest, PageTitlesFollowALanguageChange) {
    // The default bundle and the standard defaults are shared by the whole process, not owned by
    // the fixture, which is why the end of the test sets both again.
    L10n::setDefaultBundle(Bundle(QString::fromStdString(hn::testkit::BuildPaths::bundleDir())));
    UserDefaults::standard().setValue(AppLanguages::defaultsKey, QStringLiteral("en"));
    const auto titles = [&] {
        QStringList list;
        for (const QVariant& page : window().pages())
            list << page.toMap().value(QStringLiteral("title")).toString();
        return list;
    };
    // Reading the titles before the switch matters: it gives the window English titles to keep, so
    // stale ones would show up after the change.
    EXPECT_EQ(titles().value(1), QStringLiteral("Settings"));
    QSignalSpy changed(&window(), &ContentViewModel::textsChanged);
    UserDefaults::standard().setValue(AppLanguages::defaultsKey, QStringLiteral("de"));
    window().retranslate();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(titles().value(1), QStringLiteral("Einstellungen"));
    // Takes the test's bundle out again so that later tests in the process don't run with it.
    L10n::setDefaultBundle(std::nullopt);
    UserDefaults::standard().setValue(AppLanguages::defaultsKey, QStringLiteral("en"));
}

// Each of the window's action members reaches the model's operation of the
// same name (the views call them; a name the window lacks fails the lint).
TEST_F(ContentViewModelTest, ModelActionsReachTheModel) {
    window().copyLog();
    window().stopBottle();
    window().clearLog();
    window().openSteam();
    EXPECT_EQ(model.calls, (QStringList{QStringLiteral("copyLog"), QStringLiteral("stopBottle"),
                                        QStringLiteral("clearLog"), QStringLiteral("openSteam")}));
}

// A page opened to show a part hands that part out once, to that page only;
// a page switch of the user's own drops it.
TEST_F(ContentViewModelTest, APartToShowGoesOnceToItsOwnPage) {
    const int settings = LauncherPages::index(LauncherPage::settings);
    const int games = LauncherPages::index(LauncherPage::games);
    QSignalSpy requests(&window(), &ContentViewModel::partRequested);

    window().showOnPage(LauncherPage::settings, QStringLiteral("checksPanel"));
    EXPECT_EQ(window().page(), LauncherPage::settings);
    EXPECT_EQ(requests.count(), 1);
    // The wrong page asks first: it gets an empty string, and its asking must not use up the part,
    // which settings still receives on the next line.
    EXPECT_EQ(window().takePart(games), QString());
    EXPECT_EQ(window().takePart(settings), QStringLiteral("checksPanel"));
    EXPECT_EQ(window().takePart(settings), QString()) << "handed out twice";

    // Asked again while the page is shown: asked again.
    window().showOnPage(LauncherPage::settings, QStringLiteral("checksPanel"));
    // The page was already settings, so no page switch announces this request; the signal has to
    // be sent for the part itself.
    EXPECT_EQ(requests.count(), 2);
    // The second part was not taken yet. Leaving and coming back through setPage must drop it, or
    // the page would jump to a part nobody asked for any more.
    window().setPage(LauncherPage::console);
    window().setPage(LauncherPage::settings);
    EXPECT_EQ(window().takePart(settings), QString()) << "kept past the user's own switch";
}

} // namespace
} // namespace hn
