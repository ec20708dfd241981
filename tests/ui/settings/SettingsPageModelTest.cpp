#include "engine/l10n/L.h"
#include "engine/l10n/L10n.h"
#include "kit/BuildPaths.h"
#include "platform/core/Bundle.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/fakes/FakeMicrophoneAccess.h"
#include "platform/fakes/FakePanels.h"
#include "platform/fakes/FakeWorkspace.h"
#include "ui/app/NotificationCenter.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/fixtures/games/ScriptedGamesModel.h"
#include "ui/fixtures/settings/ScriptedSettingsModel.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/LauncherStyle.h"
#include "ui/viewmodels/PathLines.h"
#include "ui/viewmodels/settings/SettingsViews.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace hn {
namespace {

class SettingsPageModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::uiTestApp();
        UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>());
        // The texts of the tables this build made.
        L10n::setDefaultBundle(
            Bundle(QString::fromStdString(hn::testkit::BuildPaths::bundleDir())));
    }
    void TearDown() override {
        L10n::setDefaultBundle(std::nullopt);
        UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>());
    }
    // What the page asked of the three models since the last clearCalls(),
    // without the window's own clearing after a game change.
    QStringList calls() const {
        QStringList all = shell.calls + games.calls + settings.calls;
        all.removeAll(QStringLiteral("clearCompatibility"));
        all.removeAll(QStringLiteral("clearIssue"));
        return all;
    }
    void clearCalls() {
        shell.calls.clear();
        games.calls.clear();
        settings.calls.clear();
    }

    SettingsPageModel& page() { return *views.page(); }
    void setRunning(bool running) {
        ScriptedShellModel::State next = shell.state;
        next.running = running;
        shell.apply(next);
    }
    void setBottles(const QStringList& paths, const QString& selected) {
        ScriptedGamesModel::State next = games.state;
        next.bottlePaths = paths;
        next.selectedBottlePath = selected;
        games.apply(next);
    }
    QStringList optionTexts() {
        QStringList texts;
        for (const QVariant& row : views.page()->bottleOptions())
            texts << row.toMap().value("text").toString();
        return texts;
    }
    QStringList optionValues() {
        QStringList values;
        for (const QVariant& row : views.page()->bottleOptions())
            values << row.toMap().value("value").toString();
        return values;
    }

    ScriptedShellModel shell;
    ScriptedGamesModel games;
    ScriptedSettingsModel settings;
    MemoryUserDefaults defaults{{{QStringLiteral("setupCompletedVersion"), 1},
                                 {QStringLiteral("microphoneOnboardingShown"), true}}};
    FakeMicrophoneAccess microphone{MicrophoneAuthorization::authorized};
    FakeWorkspace workspace;
    FakePanels panels;
    NotificationCenter center;
    ContentViewModel window{shell, defaults, [] { return MicrophoneStatus::authorized; },
                            QVariantMap(), center};
    SettingsViews views{{
        .window = window,
        .settings = settings,
        .details = games,
        .panels = panels,
        .microphone = microphone,
        .workspace = workspace,
        .defaults = defaults,
    }};
};

// What each control of the page asks of the models, and which states hold
// it: the game and its place wait while anything is under way (a launch, an
// update, the setup, a version decision), so nothing launches or updates
// against a choice that was checked for another; the recheck waits for a
// launch only; the language and the data folder never wait. The page's view
// disables the held ones; the model tests the rule again when the action
// runs, so a press that comes through anyway does nothing.
TEST_F(SettingsPageModelTest, BusyStatesHoldTheLocationARunningLaunchAlsoTheRecheck) {
    enum class Held { whileBusy, whileRunning, never };
    struct Control {
        const char* name;
        std::function<void(SettingsPageModel&)> press;
        QStringList calls;
        Held held;
    };
    const std::vector<Control> controls = {
        {"game picker",
         [](auto& p) { p.chooseGame(1); },
         {"setGame(American Truck Simulator)"},
         Held::whileBusy},
        {"bottle picker",
         [](auto& p) { p.chooseBottleOption(1); },
         {"setSelectedBottlePath"},
         Held::whileBusy},
        {"browse for a bottle",
         [](auto& p) { p.chooseBottle(); },
         {"chooseBottle"},
         Held::whileBusy},
        {"browse for the game folder",
         [](auto& p) { p.chooseGameDirectory(); },
         {"chooseGameDirectory"},
         Held::whileBusy},
        {"reset the game folder",
         [](auto& p) { p.resetGameDirectory(); },
         {"resetGameDirectory"},
         Held::whileBusy},
        {"recheck",
         [](auto& p) { p.recheck(); },
         {"refreshStatus", "discoverBottles"},
         Held::whileRunning},
        {"language picker", [](auto& p) { p.chooseLanguage(1); }, {"setLanguage"}, Held::never},
        {"data folder", [](auto& p) { p.openDataFolder(); }, {"openDataFolder"}, Held::never},
    };
    struct State {
        const char* name;
        std::function<void(ScriptedShellModel::State&)> apply;
    };
    const std::vector<State> states = {
        {"idle", [](auto&) {}},
        {"running", [](auto& s) { s.running = true; }},
        {"update session", [](auto& s) { s.updateSessionActive = true; }},
        {"setup", [](auto& s) { s.setupActive = true; }},
        {"version decision", [](auto& s) { s.pendingCompatibility = true; }},
    };
    for (const State& state : states) {
        for (const Control& c : controls) {
            SCOPED_TRACE(std::string(c.name) + " while " + state.name);
            // Each press starts from the same place.
            shell.apply({});
            setBottles({"/b/One", "/b/Two"}, "/b/One");
            settings.appLanguage = AppLanguage::english;
            ScriptedShellModel::State next;
            state.apply(next);
            shell.apply(next);
            const bool busy = shell.isBusy();
            const bool running = next.running;
            EXPECT_EQ(page().locationEnabled(), !busy);
            EXPECT_EQ(page().recheckEnabled(), !running);
            clearCalls();
            c.press(page());
            const bool held =
                (c.held == Held::whileBusy && busy) || (c.held == Held::whileRunning && running);
            EXPECT_EQ(calls(), held ? QStringList() : c.calls);
        }
    }
}

TEST_F(SettingsPageModelTest, TheMicrophoneButtonOpensTheSheetWithoutALaunchBehindIt) {
    for (bool running : {false, true}) {
        SCOPED_TRACE(running ? "while running" : "while idle");
        setRunning(running);
        clearCalls();
        page().openMicrophone();
        EXPECT_TRUE(window.showMicrophoneIntro());
        EXPECT_FALSE(window.launchAfterPermission());
        window.microphoneFinished();
        EXPECT_FALSE(window.showMicrophoneIntro());
        EXPECT_FALSE(calls().contains("launchHaulnet")) << calls().join(", ").toStdString();
    }
}

TEST_F(SettingsPageModelTest, BottlePickerOffersNoBottleOnlyWhileNoneIsListed) {
    setBottles({}, QString());
    EXPECT_EQ(optionTexts(), QStringList{L(QStringLiteral("Nincs palack"))});
    EXPECT_EQ(optionValues(), QStringList{QString()});
    EXPECT_EQ(page().bottleIndex(), 0);

    setBottles({"/Users/me/Bottles/Steam"}, QString());
    EXPECT_EQ(optionTexts(), QStringList{"Steam"});
    EXPECT_EQ(page().bottleIndex(), -1);

    // Same folder name in two places: the same text, two choices.
    setBottles({"/Users/me/Bottles/Steam", "/Volumes/Games/Steam"}, "/Users/me/Bottles/Steam");
    EXPECT_EQ(optionTexts(), (QStringList{"Steam", "Steam"}));
    EXPECT_EQ(optionValues(), (QStringList{"/Users/me/Bottles/Steam", "/Volumes/Games/Steam"}));
    EXPECT_EQ(page().bottleIndex(), 0);
    page().chooseBottleOption(1);
    EXPECT_EQ(games.state.selectedBottlePath, "/Volumes/Games/Steam");
    EXPECT_EQ(page().bottleIndex(), 1);
    // The option already chosen, and one that is not there, change nothing.
    clearCalls();
    page().chooseBottleOption(1);
    page().chooseBottleOption(2);
    page().chooseBottleOption(-1);
    EXPECT_EQ(calls(), QStringList());
}

TEST_F(SettingsPageModelTest, GameFolderShowsThePathWithItsHelpTagOrSaysNoneIsChosen) {
    EXPECT_EQ(page().folderText(), L(QStringLiteral("Nincs kiválasztva")));
    EXPECT_EQ(page().folderHint(), QString());

    const QString folder = QStringLiteral("/Users/me/Library/Application Support/CrossOver/"
                                          "Bottles/Steam/drive_c/Program Files (x86)/Steam/"
                                          "steamapps/common/Euro Truck Simulator 2");
    ScriptedGamesModel::State next = games.state;
    next.gameDirectory = folder;
    games.apply(next);
    EXPECT_EQ(page().folderText(), folder);
    EXPECT_EQ(page().folderHint(), folder);
    // In a box of two lines of 40 characters: broken after separators, its
    // beginning and its end kept, the middle cut.
    EXPECT_EQ(SettingsPageModel::folderLines(page().folderText(), 40),
              QStringLiteral("/Users/me/Library/Application Support/\n"
                             "…/common/Euro Truck Simulator 2"));
}

TEST(PathLines, APathBreaksAfterItsSeparatorsAndLosesItsMiddleOnlyWhenTwoLinesAreTooFew) {
    struct Case {
        const char* path;
        int characters;
        const char* shown;
    };
    const Case cases[] = {
        // Fits one line, or no width is known yet.
        {"/Games/ETS2", 11, "/Games/ETS2"},
        {"/Games/American Truck Simulator", 0, "/Games/American Truck Simulator"},
        // Two lines, broken after the last separator that fits.
        {"/Games/American Truck Simulator", 24, "/Games/\nAmerican Truck Simulator"},
        {"/Games/Steam/American Truck Simulator", 30, "/Games/Steam/\nAmerican Truck Simulator"},
        // Too long for two lines: the first line, a cut, and the end from a
        // separator on.
        {"/Volumes/Games/Steam/steamapps/common/ATS", 16, "/Volumes/Games/\n…/common/ATS"},
        // A name longer than a line is cut inside: its end is shown.
        {"/Games/AmericanTruckSimulator", 12, "/Games/\n…ckSimulator"},
        {"NoSeparatorsAtAll", 10, "NoSeparato\nrsAtAll"},
        // The separator a line starts with is no place to break it: no line of just "/".
        {"/VeryLongFolderName/x", 10, "/VeryLongF\n…/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + std::string(" in ") + std::to_string(c.characters));
        EXPECT_EQ(PathLines::twoLines(QString::fromUtf8(c.path), c.characters).toStdString(),
                  std::string(c.shown));
    }
}

TEST_F(SettingsPageModelTest, ValuesLineShowsTheFixedBackEndAndTheCurrentDesktopSize) {
    EXPECT_EQ(page().graphicsText(), "DX11 / D3DMetal");
    EXPECT_EQ(page().texts().value("msync").toString(), L(QStringLiteral("MSync: be")));
    EXPECT_EQ(page().desktopText(), "Wine Desktop: 1920x1080");

    QSignalSpy changed(&page(), &SettingsPageModel::changed);
    settings.setDesktopSize(QStringLiteral("2560x1440"));
    EXPECT_EQ(page().desktopText(), "Wine Desktop: 2560x1440");
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SettingsPageModelTest, CheckRowsFollowTheModelsRowsInOrderWithTheirMarks) {
    ScriptedGamesModel::State next = games.state;
    next.checks = {EnvironmentCheck("CrossOver", "24.0.0", true),
                   EnvironmentCheck("Steam", "missing", false)};
    games.apply(next);
    const QVariantList rows = page().checks();
    ASSERT_EQ(rows.size(), 2);
    const QVariantMap first = rows[0].toMap();
    const QVariantMap second = rows[1].toMap();
    EXPECT_EQ(first.value("title").toString(), "CrossOver");
    EXPECT_EQ(first.value("detail").toString(), "24.0.0");
    EXPECT_EQ(first.value("symbol").toString(), "checkmark.circle.fill");
    EXPECT_EQ(first.value("color").value<QColor>(), LauncherStyle::green());
    EXPECT_EQ(second.value("title").toString(), "Steam");
    EXPECT_EQ(second.value("symbol").toString(), "exclamationmark.circle.fill");
    EXPECT_EQ(second.value("color").value<QColor>(), LauncherStyle::amber());
    EXPECT_EQ(first.value("id").toString(), next.checks[0].id().toString(QUuid::WithoutBraces));
}

// Every reading of the checks draws new rows; rows that say what the page shows are the rows
// it shows, so the page is not told of a change and its list is not made again.
TEST_F(SettingsPageModelTest, CheckRowsThatSayTheSameKeepTheirPlaceInThePage) {
    ScriptedGamesModel::State next = games.state;
    next.checks = {EnvironmentCheck("CrossOver", "24.0.0", true),
                   EnvironmentCheck("Steam", "missing", false)};
    games.apply(next);
    const QVariantList shown = page().checks();
    QSignalSpy changed(&page(), &SettingsPageModel::changed);

    next.checks = {EnvironmentCheck("CrossOver", "24.0.0", true),
                   EnvironmentCheck("Steam", "missing", false)};
    games.apply(next);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(page().checks(), shown);

    next.checks = {EnvironmentCheck("CrossOver", "24.0.0", true),
                   EnvironmentCheck("Steam", "installed", true)};
    games.apply(next);
    EXPECT_EQ(changed.count(), 1);
    const QVariantList rows = page().checks();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], shown[0]);
    EXPECT_EQ(rows[1].toMap().value("detail").toString(), "installed");
    EXPECT_EQ(rows[1].toMap().value("id").toString(),
              next.checks[1].id().toString(QUuid::WithoutBraces));

    next.checks = {EnvironmentCheck("CrossOver", "24.0.0", true)};
    games.apply(next);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(page().checks(), QVariantList{shown[0]});
}

TEST_F(SettingsPageModelTest, PickersShowTheCurrentLanguageAndGameAndSetThemThroughTheModels) {
    EXPECT_EQ(page().languageIndex(), 0);
    EXPECT_EQ(page().gameIndex(), 0);
    page().chooseLanguage(2);
    EXPECT_EQ(settings.appLanguage, AppLanguage::hungarian);
    EXPECT_EQ(page().languageIndex(), 2);
    page().chooseGame(1);
    EXPECT_EQ(shell.state.game, GameKind::ats);
    EXPECT_EQ(page().gameIndex(), 1);
    clearCalls();
    page().chooseLanguage(3);
    page().chooseGame(-1);
    EXPECT_EQ(calls(), QStringList());
}

// The page's texts are read again when the window retranslates, and the page
// says so once.
TEST_F(SettingsPageModelTest, EveryTextFollowsALanguageChangeAtOnce) {
    const QVariantMap english = page().texts();
    EXPECT_EQ(english.value("title").toString(), "Settings");
    QSignalSpy changed(&page(), &SettingsPageModel::changed);
    UserDefaults::standard().setValue(AppLanguages::defaultsKey, QStringLiteral("de"));
    window.retranslate();
    EXPECT_EQ(changed.count(), 1);
    const QVariantMap german = page().texts();
    EXPECT_EQ(german.value("title").toString(), "Einstellungen");
    for (auto it = english.cbegin(); it != english.cend(); ++it)
        EXPECT_NE(german.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(page().folderText(), "Nicht ausgewählt");
}

TEST_F(SettingsPageModelTest, PageIsToldOnlyOfChangesItShows) {
    // The views were made before SetUp chose the tables.
    window.retranslate();
    QSignalSpy changed(&page(), &SettingsPageModel::changed);
    shell.apply(shell.state);
    games.apply(games.state);
    ScriptedShellModel::State next = shell.state;
    next.statusText = QStringLiteral("something else");
    shell.apply(next);
    EXPECT_EQ(changed.count(), 0);
    setRunning(true);
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
} // namespace hn
