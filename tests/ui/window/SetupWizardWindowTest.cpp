// The first-run setup in the real window: how it comes at a start, how it
// goes, what it blocks while it is open, and a user's walk through it by
// clicks.
#include "engine/l10n/L.h"
#include "ui/support/MainWindowDriver.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/reports/ReportsViews.h"

#include <gtest/gtest.h>
#include <memory>

namespace hn {
namespace {

using test::MainWindowDriver;
using namespace std::chrono_literals;

const QString kMarker = ContentViewModel::setupCompletedVersionKey;

class SetupWizardWindowTest : public ::testing::Test {
protected:
    void SetUp() override { test::uiTestApp(); }

    // A first start: no setup yet, the microphone never asked for.
    void firstStart() {
        driver.defaults.setValue(kMarker, 0);
        driver.defaults.setValue(QStringLiteral("microphoneOnboardingShown"), false);
        driver.microphone.setStatus(MicrophoneAuthorization::notDetermined);
        ASSERT_TRUE(driver.open());
    }
    QQuickItem* button(const char* key) { return driver.control(L(QString::fromUtf8(key))); }
    // A user's click, a moment after the last one.
    void clickButton(const char* key) {
        QQuickItem* found = button(key);
        ASSERT_NE(found, nullptr) << "no control shows " << key;
        driver.click(found);
        driver.advanceClock(1s);
    }
    QString counter() {
        QQuickItem* shown = driver.named(QStringLiteral("setupCounter"));
        return shown ? shown->property("text").toString() : QString();
    }
    qreal wizardHeight() {
        QQuickItem* wizard = driver.named(QStringLiteral("setupWizard"));
        return wizard ? wizard->height() : -1;
    }

    MainWindowDriver driver;
};

TEST_F(SetupWizardWindowTest, FirstStartOpensOnlyTheWizardAndLaterClosesIt) {
    firstStart();
    EXPECT_TRUE(driver.shell().showSetup());
    EXPECT_FALSE(driver.shell().showMicrophoneIntro()) << "the microphone waits for the setup";
    EXPECT_TRUE(driver.model.state.setupActive);
    EXPECT_EQ(counter(), "1 / 4");

    clickButton("setup.later");

    EXPECT_FALSE(driver.shell().showSetup());
    EXPECT_FALSE(driver.model.state.setupActive);
    EXPECT_EQ(driver.named(QStringLiteral("setupWizard")), nullptr) << "the sheet is gone";
    EXPECT_EQ(driver.defaults.integerValue(kMarker), 0);
}

TEST_F(SetupWizardWindowTest, EscapeDismissesTheWizardAndEndsTheSetupToo) {
    firstStart();
    clickButton("setup.next");
    driver.press(Qt::Key_Escape);
    EXPECT_FALSE(driver.shell().showSetup());
    EXPECT_FALSE(driver.model.state.setupActive);
    EXPECT_EQ(driver.defaults.integerValue(kMarker), 0);
}

TEST_F(SetupWizardWindowTest, AQuickLaunchWhileTheWizardIsOpenDoesNothing) {
    firstStart();
    driver.model.calls.clear();
    driver.shell().handleQuickLaunch(QVariant::fromValue(GameKind::ats));
    EXPECT_EQ(driver.model.state.game, GameKind::ets2);
    EXPECT_TRUE(driver.model.calls.isEmpty()) << driver.model.calls.join(' ').toStdString();
    EXPECT_FALSE(driver.shell().showMicrophoneIntro());
    EXPECT_TRUE(driver.shell().showSetup());
}

// All four steps by clicks, through the onboarding's own button, to the
// finish; the next start opens no wizard.
TEST_F(SetupWizardWindowTest, AWalkToTheFinishStoresTheMarkerAndTheNextStartOpensNoWizard) {
    driver.defaults.setValue(kMarker, 0);
    ASSERT_TRUE(driver.open());
    EXPECT_EQ(wizardHeight(), 590 - 56);
    clickButton("setup.next");
    EXPECT_EQ(counter(), "2 / 4");
    clickButton("setup.next");
    EXPECT_EQ(counter(), "3 / 4");
    EXPECT_EQ(wizardHeight(), 730 - 56);
    EXPECT_EQ(button("setup.later"), nullptr) << "the onboarding's buttons are the only way on";
    clickButton("Kész");
    EXPECT_EQ(counter(), "4 / 4");
    EXPECT_EQ(wizardHeight(), 590 - 56);
    EXPECT_EQ(button("setup.recheck"), nullptr);
    // The row came back after the microphone step with every button in its place.
    QQuickItem* later = button("setup.later");
    QQuickItem* finish = button("setup.finish");
    ASSERT_NE(later, nullptr);
    ASSERT_NE(finish, nullptr);
    EXPECT_FALSE(driver.placeOf(later).intersects(driver.placeOf(finish)));

    clickButton("setup.finish");

    EXPECT_FALSE(driver.shell().showSetup());
    EXPECT_FALSE(driver.model.state.setupActive);
    EXPECT_EQ(driver.defaults.integerValue(kMarker), 1);

    auto next = std::make_unique<MainWindowDriver>();
    next->defaults.setValue(kMarker, driver.defaults.value(kMarker));
    ASSERT_TRUE(next->open());
    EXPECT_FALSE(next->shell().showSetup());
    EXPECT_FALSE(next->model.state.setupActive);
}

// The requirements' pickers are one form: they start at one place and
// share one width. The microphone card fills the step as the other steps'
// contents do, without an empty margin on one side.
TEST_F(SetupWizardWindowTest, TheStepsLineUpTheirPickersAndFillTheirWidth) {
    firstStart();
    const auto sceneRect = [&](const char* name) {
        QQuickItem* item = driver.named(QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        return item ? item->mapRectToScene(item->boundingRect()) : QRectF();
    };
    clickButton("setup.next");
    const QRectF bottle = sceneRect("setupBottlePicker");
    const QRectF game = sceneRect("setupGamePicker");
    EXPECT_EQ(bottle.left(), game.left());
    EXPECT_EQ(bottle.width(), game.width());

    clickButton("setup.next");
    const QRectF step = sceneRect("setupStep");
    const QRectF card = sceneRect("setupMicrophoneCard");
    EXPECT_NEAR(card.left() - step.left(), step.right() - card.right(), 1.0)
        << "the card sits at " << card.left() << ".." << card.right() << " in " << step.left()
        << ".." << step.right();
}

// Without the microphone the final step sends the user back to the
// requirements; the marker stays unset.
TEST_F(SetupWizardWindowTest, WithoutTheMicrophoneTheFinalStepLeadsBackToTheRequirements) {
    firstStart();
    clickButton("setup.next");
    clickButton("setup.next");
    clickButton("Most nem");
    EXPECT_EQ(counter(), "4 / 4");
    EXPECT_EQ(button("setup.finish"), nullptr);
    clickButton("setup.recheck");
    EXPECT_EQ(counter(), "2 / 4");
    EXPECT_TRUE(driver.model.calls.contains(QStringLiteral("refreshStatus")));
    EXPECT_EQ(driver.defaults.integerValue(kMarker), 0);
}

// "Choose bottle…" finds a folder without cxbottle.conf: the requirements step says so
// under its bottle picker.
TEST_F(SetupWizardWindowTest, AFolderThatIsNoBottleIsRefusedOnTheRequirementsStep) {
    firstStart();
    clickButton("setup.next");
    const auto launcher = driver.model.answer;
    driver.model.answer = [this, launcher](const QString& call) {
        if (call != QLatin1String("chooseBottle"))
            return launcher(call);
        ScriptedGamesModel::State refused = driver.games.state;
        refused.refusedBottlePath = QStringLiteral("/Users/me/Downloads");
        driver.games.apply(refused);
    };
    EXPECT_EQ(driver.named(QStringLiteral("setupBottleRefusal")), nullptr);

    clickButton("setup.bottle");
    QQuickItem* refusal = driver.named(QStringLiteral("setupBottleRefusal"));
    ASSERT_NE(refusal, nullptr) << "the wizard says nothing of the refused folder";
    EXPECT_EQ(refusal->property("text").toString(),
              L(QStringLiteral("bottle.refused"), QStringLiteral("Downloads")));
}

TEST_F(SetupWizardWindowTest, ReopeningFromTheToolsCardStartsAtTheWelcomeStep) {
    ASSERT_TRUE(driver.open());
    ASSERT_FALSE(driver.shell().showSetup());
    SetupSupportModel& tools = *driver.reports().tools();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        tools.openSetup();
        driver.modelReports();
        EXPECT_TRUE(driver.model.state.setupActive);
        EXPECT_EQ(counter(), "1 / 4");
        clickButton("setup.next");
        clickButton("setup.next");
        clickButton("Kész");
        EXPECT_EQ(counter(), "4 / 4");
        clickButton("setup.later");
        EXPECT_FALSE(driver.model.state.setupActive);
    }
}

// The second click of a double click on Next would land on step 1's Next in
// the same place; it is taken as part of the first press, so the user sees
// the requirements instead of skipping them.
TEST_F(SetupWizardWindowTest, ADoubleClickOnNextMovesOneStep) {
    firstStart();
    QQuickItem* next = button("setup.next");
    ASSERT_NE(next, nullptr);
    driver.doubleClick(next);
    EXPECT_EQ(counter(), "2 / 4");

    driver.advanceClock(1s);
    clickButton("setup.next");
    EXPECT_EQ(counter(), "3 / 4");
}

} // namespace
} // namespace hn
