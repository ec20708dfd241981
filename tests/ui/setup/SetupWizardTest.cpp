/*
 * Walks the setup wizard's view model through its four steps, numbered 0 to 3, and checks what it
 * shows, which presses it accepts and which calls reach the scripted models behind it. Presses go
 * to the wizard, which works on a real ContentViewModel; that window holds whether the sheet is
 * shown, while the scripted shell, games and settings models record the calls. Time is a member
 * the tests move by hand, because presses and the opening of Steam are held for a while after the
 * last one. Microphone status is set on a fake before the sheet is shown, since the wizard keeps
 * the status it last read.
 */
#include "engine/l10n/AppLanguage.h"
#include "engine/l10n/L.h"
#include "engine/l10n/L10n.h"
#include "kit/BuildPaths.h"
#include "platform/core/Bundle.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/fakes/FakeMicrophoneAccess.h"
#include "platform/fakes/FakeWorkspace.h"
#include "ui/app/NotificationCenter.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/fixtures/games/ScriptedGamesModel.h"
#include "ui/fixtures/settings/ScriptedSettingsModel.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/LauncherStyle.h"
#include "ui/viewmodels/games/GamesViews.h"
#include "ui/viewmodels/setup/SetupWizardModel.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace hn {
namespace {

using namespace std::chrono_literals;
using Mic = MicrophoneAuthorization;

// The key is written only when the final step is finished while ready. Postponing leaves it
// absent, and the tests tell the two endings apart by that.
const QString kMarker = ContentViewModel::setupCompletedVersionKey;

// Member order matters here: members are built from top to bottom, and the window and then the
// wizard are given references to the ones above them. Destruction runs the other way, so the
// wizard goes before the things it refers to.
class SetupWizardTest : public testing::Test {
public: // the step machine's table reaches the fixture through its events
    void SetUp() override {
        test::uiTestApp();
        // The default for every test is a ready model with five passing checks; a test that needs
        // less changes a copy of the state and applies it. SetUp runs after the members are built,
        // so the wizard already exists when these states are put in place.
        ScriptedShellModel::State ready;
        ready.ready = true;
        shell.state = ready;
        details.state.checks = ScriptedGamesModel::checksOf({true, true, true, true, true});
    }

    // The window shows the sheet, as its appear handler or the tools card do.
    void present() {
        // The setup phase begins before the sheet is shown, so the model already counts as being
        // in setup when the wizard appears. StepMachine checks that closing the wizard ends this
        // phase.
        shell.setSetupActive(true);
        window.setShowSetup(true);
    }
    // A press a moment after the last one (the new step's buttons take
    // presses again by then).
    void press(void (SetupWizardModel::*action)()) {
        // One second is enough for the hold on presses to be over. Calling the action directly,
        // without moving the clock, is how a test makes the second half of a double click.
        now += 1s;
        (wizard.*action)();
    }
    // Presents the wizard and walks to `step` by its buttons and the
    // onboarding's answer.
    void walkTo(int step) {
        present();
        // Next leads only from 0 to 1 and from 1 to 2, hence the limit of two presses. For
        // example, walkTo(3) presses Next twice and then gives the onboarding's answer, while
        // walkTo(0) only presents the sheet.
        for (int at = 0; at < std::min(step, 2); ++at)
            press(&SetupWizardModel::nextSetupStep);
        // Step 2 ignores Next, so the only way on to step 3 is the end of the microphone step.
        if (step == 3) {
            now += 1s;
            wizard.microphoneStepDone();
        }
        // ASSERT_EQ returns only from walkTo, which has to return void for that; the calling test
        // records the failure and goes on.
        ASSERT_EQ(wizard.step(), step);
    }
    // The window decides whether the sheet is there. The wizard's step alone cannot tell a closed
    // wizard from an open one.
    bool shown() const { return window.showSetup(); }

    // Starts at the clock's zero and moves only when a test adds to it, so no test has to wait and
    // the holds end at exact moments.
    std::chrono::steady_clock::time_point now{};
    ScriptedShellModel shell;
    ScriptedGamesModel details;
    ScriptedSettingsModel settings;
    MemoryUserDefaults defaults;
    FakeMicrophoneAccess microphone{Mic::authorized};
    FakeWorkspace workspace;
    NotificationCenter center;
    // The last argument is the clock. It reads the member at each call, so adding to now takes
    // effect at once in the window.
    ContentViewModel window{shell, defaults, GamesViews::statusReader(microphone),
                            {},    center,   [this] { return now; }};
    // What the application tells the wizard when it becomes active again.
    std::function<void()> activeStateChanged;
    // The activeState hook only stores the callback it is given. No real application event is
    // involved: a test calls activeStateChanged() when it wants the launcher to become active
    // again.
    SetupWizardModel wizard{{
        .window = window,
        .settings = settings,
        .details = details,
        .microphone = microphone,
        .privacyPane = MicrophonePrivacyPane(workspace),
        .defaults = defaults,
        .activeState = [this](QObject*,
                              std::function<void()> changed) { activeStateChanged = changed; },
    }};
};

// Every move of the step machine, and every press a step does not offer.
TEST_F(SetupWizardTest, StepMachine) {
    using Event = std::function<void(SetupWizardTest&)>;
    // The first four events go through press(), which moves the clock first, so a press that
    // changes nothing is refused by the step itself and not by the hold after the last press.
    const Event next = [](auto& t) { t.press(&SetupWizardModel::nextSetupStep); };
    const Event back = [](auto& t) { t.press(&SetupWizardModel::previousSetupStep); };
    const Event finish = [](auto& t) { t.press(&SetupWizardModel::finishSetup); };
    const Event later = [](auto& t) { t.press(&SetupWizardModel::postponeSetup); };
    // The two microphone answers come from the onboarding model inside the wizard, as step 2 has
    // no buttons of the wizard's own.
    const Event onboardingDone = [](auto& t) { t.wizard.onboarding()->primary(); };
    const Event onboardingLater = [](auto& t) { t.wizard.onboarding()->postpone(); };
    // No step has this number, so one column can hold both the step reached and the closing of the
    // sheet.
    constexpr int closed = -1;
    struct Case {
        const char* name;
        int from;
        Event event;
        Mic microphone; // the status the step starts with
        bool modelReady;
        int to; // `closed`: the wizard is gone
        bool stored;
        bool refreshed; // the model's status was refreshed by the event
    };
    // Two rows traced: "3 finish, ready" closes the sheet and stores the marker without a refresh.
    // "3 recheck, model not ready" makes the same call, but the wizard goes back to step 1, stores
    // nothing and refreshes the status.
    const Case cases[] = {
        {"0 next", 0, next, Mic::authorized, true, 1, false, false},
        {"1 next", 1, next, Mic::authorized, true, 2, false, false},
        {"1 back", 1, back, Mic::authorized, true, 0, false, false},
        {"2 onboarding finished", 2, onboardingDone, Mic::authorized, true, 3, false, false},
        {"2 onboarding postponed", 2, onboardingLater, Mic::notDetermined, true, 3, false, false},
        {"3 back", 3, back, Mic::authorized, true, 2, false, false},
        {"3 finish, ready", 3, finish, Mic::authorized, true, closed, true, false},
        {"3 recheck, model not ready", 3, finish, Mic::authorized, false, 1, false, true},
        {"3 recheck, microphone denied", 3, finish, Mic::denied, true, 1, false, true},
        {"0 later", 0, later, Mic::authorized, true, closed, false, false},
        {"1 later", 1, later, Mic::authorized, true, closed, false, false},
        {"3 later", 3, later, Mic::authorized, true, closed, false, false},
        // What a step does not offer changes nothing.
        {"0 back", 0, back, Mic::authorized, true, 0, false, false},
        {"0 finish", 0, finish, Mic::authorized, true, 0, false, false},
        {"2 next", 2, next, Mic::authorized, true, 2, false, false},
        {"2 back", 2, back, Mic::authorized, true, 2, false, false},
        {"2 later", 2, later, Mic::authorized, true, 2, false, false},
        {"3 next", 3, next, Mic::authorized, true, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one fixture. Hiding the sheet first makes the next present() a new
        // presentation, which starts at step 0 wherever the last row ended.
        window.setShowSetup(false);
        defaults.remove(kMarker);
        // Set before the walk, because the status is read when the wizard is presented; a later
        // change would not be noticed by itself.
        microphone.setStatus(c.microphone);
        ScriptedShellModel::State state = shell.state;
        state.ready = c.modelReady;
        shell.apply(state);
        walkTo(c.from);
        // Cleared after the walk, so that a refreshStatus found below can only come from the
        // event.
        shell.calls.clear();

        c.event(*this);

        EXPECT_EQ(shown() ? wizard.step() : closed, c.to);
        // A key that is not there reads as an invalid QVariant, so rows that store nothing also
        // prove that no marker was left.
        EXPECT_EQ(defaults.value(kMarker), c.stored ? QVariant(qint64(1)) : QVariant());
        // Compared in both directions: a move that refreshes without need fails as much as a
        // recheck that does not refresh.
        EXPECT_EQ(shell.calls.contains(QStringLiteral("refreshStatus")), c.refreshed);
        if (c.to == closed) {
            EXPECT_FALSE(shell.setupActive()) << "a closed wizard ends the setup phase";
        }
    }
}

// Only the microphone keeps the final step from being ready, in each of its
// states but granted; and the model's own readiness counts as much.
TEST_F(SetupWizardTest, FinalStepReadyOnlyWithEveryCheckAndTheMicrophone) {
    struct Case {
        const char* name;
        Mic microphone;
        bool modelReady;
        bool ready;
    };
    // Ready needs both the model's readiness and a granted microphone. The first row has both, and
    // each of the others takes away exactly one.
    const Case cases[] = {
        {"all granted", Mic::authorized, true, true},
        {"microphone denied", Mic::denied, true, false},
        {"microphone restricted", Mic::restricted, true, false},
        {"microphone not asked yet", Mic::notDetermined, true, false},
        {"a check fails", Mic::authorized, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.setShowSetup(false);
        microphone.setStatus(c.microphone);
        ScriptedShellModel::State state = shell.state;
        state.ready = c.modelReady;
        shell.apply(state);
        walkTo(3);

        EXPECT_EQ(wizard.ready(), c.ready);
        EXPECT_EQ(wizard.finalSymbol(),
                  c.ready ? "checkmark.circle.fill" : "exclamationmark.circle");
        EXPECT_EQ(wizard.finalColor(), c.ready ? LauncherStyle::green() : LauncherStyle::amber());
        EXPECT_EQ(wizard.finalTitle(), L(c.ready ? "setup.ready" : "setup.incomplete"));
        EXPECT_EQ(wizard.finalDetail(),
                  L(c.ready ? "setup.ready.detail" : "setup.incomplete.detail"));
        EXPECT_EQ(wizard.finishText(), L(c.ready ? "setup.finish" : "setup.recheck"));
        // The button is there in both cases: when the step is not ready, the same button carries
        // the recheck text and leads back to step 1.
        EXPECT_TRUE(wizard.showsFinish());
        EXPECT_TRUE(wizard.showsBack());
        EXPECT_FALSE(wizard.showsNext());
    }
}

// Coming back from the system's privacy settings turns the final step ready
// without a press; the status is not read at any other moment.
TEST_F(SetupWizardTest, ComingBackToTheLauncherReReadsTheMicrophone) {
    microphone.setStatus(Mic::denied);
    walkTo(3);
    ASSERT_FALSE(wizard.ready());
    // Made after the walk, so it counts only the signals of the return to the launcher.
    QSignalSpy changes(&wizard, &SetupWizardModel::changed);

    microphone.setStatus(Mic::authorized);
    EXPECT_FALSE(wizard.ready()) << "the status is the one last read";
    // Calling an empty std::function throws, so the test stops here if the wizard never registered
    // its callback.
    ASSERT_TRUE(activeStateChanged);
    activeStateChanged();

    EXPECT_TRUE(wizard.ready());
    EXPECT_EQ(wizard.finishText(), L("setup.finish"));
    EXPECT_GE(changes.count(), 1) << "the view hears of it";
    EXPECT_EQ(wizard.step(), 3);
    EXPECT_FALSE(defaults.contains(kMarker)) << "nothing is finished without the press";
}

// Each presentation starts again at the welcome step with the status read
// then, wherever the last one ended.
TEST_F(SetupWizardTest, EachPresentationStartsAfreshAtTheWelcomeStep) {
    microphone.setStatus(Mic::denied);
    walkTo(3);
    press(&SetupWizardModel::postponeSetup);
    ASSERT_FALSE(shown());

    // Changed while the sheet is closed and without the active callback, so only the new
    // presentation can pick it up.
    microphone.setStatus(Mic::authorized);
    present();
    EXPECT_EQ(wizard.step(), 0);
    EXPECT_EQ(wizard.counterText(), "1 / 4");
    EXPECT_EQ(wizard.onboarding()->authorization(), Mic::authorized);
    // The same walk as walkTo(3), written out because the sheet is already presented. Ready at its
    // end shows that nothing of the denied first round was kept.
    now += 1s;
    wizard.nextSetupStep();
    now += 1s;
    wizard.nextSetupStep();
    now += 1s;
    wizard.microphoneStepDone();
    EXPECT_TRUE(wizard.ready());
}

TEST_F(SetupWizardTest, CounterProgressHeightAndButtonsByStep) {
    struct Case {
        int step;
        const char* counter;
        qreal progress;
        int height;
        bool navigation, back, next, finish;
    };
    // Progress is the counter as a fraction: step 2 shows "3 / 4" and 0.75. That step is also
    // taller and has no navigation, since the onboarding brings its own buttons.
    const Case cases[] = {
        {0, "1 / 4", 0.25, 590, true, false, true, false},
        {1, "2 / 4", 0.5, 590, true, true, true, false},
        {2, "3 / 4", 0.75, 730, false, false, false, false},
        {3, "4 / 4", 1.0, 590, true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        window.setShowSetup(false);
        walkTo(c.step);
        EXPECT_EQ(wizard.counterText(), c.counter);
        EXPECT_DOUBLE_EQ(wizard.progress(), c.progress);
        EXPECT_EQ(wizard.height(), c.height);
        EXPECT_EQ(wizard.showsNavigation(), c.navigation);
        EXPECT_EQ(wizard.showsBack(), c.back);
        EXPECT_EQ(wizard.showsNext(), c.next);
        EXPECT_EQ(wizard.showsFinish(), c.finish);
    }
}

// The second click of a double click lands on the next step's button in the
// same place; it belongs to the first press, so it does not skip a step.
TEST_F(SetupWizardTest, ADoubleClickMovesOneStepAndASecondPressLaterMovesOn) {
    present();
    // Both calls happen at the same moment of the test's clock. One moves to step 1 and the other
    // is dropped, so the step is 1 and not 2.
    wizard.nextSetupStep();
    wizard.nextSetupStep();
    EXPECT_EQ(wizard.step(), 1);

    // The recheck of the final step sits where Next sits on step 1.
    microphone.setStatus(Mic::denied);
    press(&SetupWizardModel::nextSetupStep);
    wizard.microphoneStepDone();
    // With the microphone denied, finishing is a recheck and leads from step 3 to step 1. The Next
    // that follows without any time passing is therefore ignored.
    press(&SetupWizardModel::finishSetup);
    ASSERT_EQ(wizard.step(), 1);
    wizard.nextSetupStep();
    EXPECT_EQ(wizard.step(), 1);

    // Exactly the length of the hold, with nothing added: a press at the very end of it already
    // counts.
    now += PressGuard::afterAppearing;
    wizard.nextSetupStep();
    EXPECT_EQ(wizard.step(), 2);
}

TEST_F(SetupWizardTest, BottlePickerOffersNoBottleWhenNoneWasFound) {
    present();
    // The list is never empty: with no bottles it has one row with an empty value, and index 0
    // points at it.
    const QVariantList none = wizard.bottleOptions();
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].toMap().value("text").toString(), L("Nincs palack"));
    EXPECT_EQ(none[0].toMap().value("value").toString(), QString());
    EXPECT_EQ(wizard.bottleIndex(), 0);

    ScriptedGamesModel::State found = details.state;
    // The text is only the last folder name, so the first two rows both read "Steam". The index is
    // found by the full path, which gives 1 for "/c/Steam" and not 0.
    found.bottlePaths = {"/b/Steam", "/c/Steam", "/b/Other"};
    found.selectedBottlePath = "/c/Steam";
    details.apply(found);
    const QVariantList bottles = wizard.bottleOptions();
    ASSERT_EQ(bottles.size(), 3);
    EXPECT_EQ(bottles[1].toMap().value("text").toString(), "Steam");
    EXPECT_EQ(bottles[1].toMap().value("value").toString(), "/c/Steam");
    EXPECT_EQ(wizard.bottleIndex(), 1) << "two bottles of one name stay apart";

    wizard.selectBottle(2);
    EXPECT_EQ(details.state.selectedBottlePath, "/b/Other");
    EXPECT_EQ(wizard.bottleIndex(), 2);
    // Only rows 0 to 2 exist. The count below stays at the one call made by selectBottle(2).
    wizard.selectBottle(7);
    EXPECT_EQ(details.calls.count(QStringLiteral("setSelectedBottlePath")), 1);
}

TEST_F(SetupWizardTest, LanguageAndGamePickersGoThroughTheModel) {
    present();
    EXPECT_EQ(wizard.languageIndex(), 0);
    wizard.selectLanguage(2);
    EXPECT_EQ(settings.appLanguage, AppLanguage::hungarian);
    EXPECT_EQ(wizard.languageIndex(), 2);

    EXPECT_EQ(wizard.gameCaption(), "Euro Truck Simulator 2\nD3DMetal + MSync");
    wizard.selectGame(1);
    EXPECT_EQ(shell.state.game, GameKind::ats);
    EXPECT_EQ(wizard.gameIndex(), 1);
    EXPECT_EQ(wizard.gameCaption(), "American Truck Simulator\nD3DMetal + MSync");
    EXPECT_EQ(SetupWizardModel::rendererCaption(), "D3DMetal + MSync • DirectX 11");

    // A new language reaches every text at once, the bottle picker's
    // no-bottle row too.
    L10n::setDefaultBundle(Bundle(QString::fromStdString(hn::testkit::BuildPaths::bundleDir())));
    // The language is read from the process-wide defaults, not from the fixture's own defaults
    // member, so it has to be set here.
    UserDefaults::standard().setValue(AppLanguages::defaultsKey, QStringLiteral("en"));
    const QStringList english = {wizard.title(), wizard.nextText(),
                                 wizard.bottleOptions()[0].toMap().value("text").toString()};
    UserDefaults::standard().setValue(AppLanguages::defaultsKey, QStringLiteral("de"));
    QSignalSpy changes(&wizard, &SetupWizardModel::changed);
    // The texts are compared only after this call, which is what tells the wizard that the
    // language changed.
    window.retranslate();
    EXPECT_GE(changes.count(), 1);
    const QStringList german = {wizard.title(), wizard.nextText(),
                                wizard.bottleOptions()[0].toMap().value("text").toString()};
    EXPECT_EQ(german,
              (QStringList{L(QStringLiteral("setup.title")), L(QStringLiteral("setup.next")),
                           L(QStringLiteral("Nincs palack"))}));
    // The comparison above uses the same lookup on both sides and would also hold if no text had
    // been translated. This loop proves that each of the three really differs from the English
    // one.
    for (int i = 0; i < english.size(); ++i)
        EXPECT_NE(german[i], english[i]) << english[i].toStdString();
    // The language and the bundle are shared by the whole process and outlive the fixture, so they
    // are put back for the tests that follow.
    UserDefaults::standard().remove(AppLanguages::defaultsKey);
    L10n::setDefaultBundle(std::nullopt);
}

// The recheck looks for bottles first, then refreshes the readiness, and
// what the model then reports reaches the pickers and the rows.
TEST_F(SetupWizardTest, RecheckScansTheBottlesThenRefreshesTheStatus) {
    walkTo(1);
    // One list for both models: their separate call lists could not show which model was asked
    // first.
    QStringList order;
    details.answer = [&](const QString& call) {
        order << call;
        if (call != QLatin1String("discoverBottles"))
            return;
        ScriptedGamesModel::State found = details.state;
        found.bottlePaths = {"/b/Steam"};
        details.apply(found);
    };
    shell.answer = [&](const QString& call) {
        order << call;
        if (call != QLatin1String("refreshStatus"))
            return;
        // Copied when the call comes, after the scan has applied its bottle. A copy taken before
        // the recheck would put the empty bottle list back.
        ScriptedGamesModel::State checked = details.state;
        // The second flag is false, so rows[1] is the failing row and the other four pass.
        checked.checks = ScriptedGamesModel::checksOf({true, false, true, true, true});
        details.apply(checked);
    };

    wizard.recheckEnvironment();

    EXPECT_EQ(order, (QStringList{"discoverBottles", "refreshStatus"}));
    EXPECT_EQ(wizard.bottleOptions().size(), 1);
    EXPECT_EQ(wizard.bottleOptions()[0].toMap().value("value").toString(), "/b/Steam");
    const QVariantList rows = wizard.checks();
    ASSERT_EQ(rows.size(), 5);
    const QVariantMap failing = rows[1].toMap();
    EXPECT_EQ(failing.value("symbol").toString(), "exclamationmark.circle");
    EXPECT_EQ(failing.value("color").value<QColor>(), LauncherStyle::amber());
    EXPECT_EQ(rows[0].toMap().value("symbol").toString(), "checkmark.circle.fill");
    EXPECT_EQ(rows[0].toMap().value("color").value<QColor>(), LauncherStyle::green());
    EXPECT_EQ(rows[0].toMap().value("title").toString(), "row 1");
    // The hooks refer to the local list order, while the models live on in the fixture after this
    // body ends, so they are removed here.
    details.answer = nullptr;
    shell.answer = nullptr;
}

// The Steam button looks at the file each time it is asked, and an opening
// holds it, as every other way of opening Steam.
TEST_F(SetupWizardTest, SteamButtonFollowsTheFileAndTheOpeningHold) {
    QTemporaryDir bottle;
    ASSERT_TRUE(bottle.isValid());
    ScriptedGamesModel::State state = details.state;
    // The path is known but no such file exists yet, so the button is off because of the file and
    // not because of a missing path.
    state.steamPath = bottle.filePath("steam.exe");
    details.apply(state);
    walkTo(1);
    EXPECT_FALSE(wizard.steamEnabled());
    wizard.openSteam();
    EXPECT_FALSE(shell.calls.contains(QStringLiteral("openSteam")));

    QFile steam(state.steamPath);
    // Opening for writing creates an empty file, and that is enough: its presence counts, not its
    // contents.
    ASSERT_TRUE(steam.open(QIODevice::WriteOnly));
    steam.close();
    EXPECT_TRUE(wizard.steamEnabled()) << "no signal needed: the file is looked at when asked";

    wizard.openSteam();
    wizard.openSteam();
    EXPECT_EQ(shell.calls.count(QStringLiteral("openSteam")), 1);
    EXPECT_FALSE(wizard.steamEnabled()) << "held while Steam comes up";
    // Goes past the wizard straight to the window. It is refused too, so the hold belongs to the
    // window and not to the wizard's button.
    window.openSteam();
    EXPECT_EQ(shell.calls.count(QStringLiteral("openSteam")), 1) << "one hold for every way";

    now += ContentViewModel::steamOpeningTime;
    shell.apply(shell.state); // the window looks at its hold again
    EXPECT_TRUE(wizard.steamEnabled());
    // The hold is over by now, so the button goes off only because the file is gone.
    ASSERT_TRUE(QFile::remove(state.steamPath));
    EXPECT_FALSE(wizard.steamEnabled());
}

// A launch keeps the game, bottle and game folder it was started with: while one runs,
// nothing of the requirements step changes them, and afterwards all of it does again.
TEST_F(SetupWizardTest, WhileALaunchRunsNoControlChangesTheGameTheBottleOrTheFolder) {
    ScriptedGamesModel::State found = details.state;
    // Two bottles with the first one chosen, so that selectBottle(1) below would be a real change
    // if it got through.
    found.bottlePaths = {"/b/Steam", "/b/Other"};
    found.selectedBottlePath = "/b/Steam";
    details.apply(found);
    walkTo(1);
    ScriptedShellModel::State running = shell.state;
    running.running = true;
    shell.apply(running);
    // The walk and the launch state may have left calls behind; after this, any entry comes from
    // the held controls.
    shell.calls.clear();
    details.calls.clear();
    // The same five actions run during the launch and after it, so the running launch is the only
    // difference between no effect and full effect.
    const auto everyChange = [this] {
        wizard.selectBottle(1);
        wizard.selectGame(1);
        wizard.chooseBottle();
        wizard.chooseGameDirectory();
        wizard.recheckEnvironment();
    };

    EXPECT_FALSE(wizard.locationEnabled());
    everyChange();
    EXPECT_TRUE(shell.calls.isEmpty()) << shell.calls.join(' ').toStdString();
    EXPECT_TRUE(details.calls.isEmpty()) << details.calls.join(' ').toStdString();
    EXPECT_EQ(shell.state.game, GameKind::ets2);
    EXPECT_EQ(details.state.selectedBottlePath, "/b/Steam");

    running.running = false;
    shell.apply(running);
    EXPECT_TRUE(wizard.locationEnabled());
    everyChange();
    EXPECT_EQ(shell.state.game, GameKind::ats);
    EXPECT_EQ(details.state.selectedBottlePath, "/b/Other");
    for (const char* call : {"chooseBottle", "chooseGameDirectory", "refreshStatus"})
        EXPECT_TRUE(shell.calls.contains(QLatin1String(call))) << call;
    EXPECT_TRUE(details.calls.contains(QStringLiteral("discoverBottles")));
    wizard.selectGame(0);
    EXPECT_EQ(shell.state.game, GameKind::ets2) << "the first game is a choice too";
    shell.calls.clear();
    // Valid indexes are 0 and 1. One past the end and one before the start are dropped without a
    // call to the model.
    wizard.selectGame(2);
    wizard.selectGame(-1);
    EXPECT_TRUE(shell.calls.isEmpty()) << "there are two games";
}

TEST_F(SetupWizardTest, FolderChoicesGoThroughTheWindow) {
    walkTo(1);
    wizard.chooseBottle();
    wizard.chooseGameDirectory();
    // Both choosers are recorded by the shell model, which the window works with, whereas picking
    // a listed bottle is recorded by the games model.
    EXPECT_TRUE(shell.calls.contains(QStringLiteral("chooseBottle")));
    EXPECT_TRUE(shell.calls.contains(QStringLiteral("chooseGameDirectory")));
}

} // namespace
} // namespace hn
