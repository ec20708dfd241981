// The main window driven as a user drives it: clicks at the controls'
// places and key presses, through every page, every sheet and every way a
// view comes and goes, over scripted models that answer like the launcher.
#include "engine/l10n/L.h"
#include "ui/support/MainWindowDriver.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/LauncherStyle.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

using test::MainWindowDriver;
using Outcome = MainWindowDriver::LaunchOutcome;
using namespace std::chrono_literals;

const QString kEts2 = QStringLiteral("Euro Truck Simulator 2");
const QString kAts = QStringLiteral("American Truck Simulator");

class MainWindowInteractionTest : public ::testing::Test {
protected:
    void SetUp() override { test::uiTestApp(); }

    void open() { ASSERT_TRUE(driver.open()); }

    QQuickItem* button(const char* key) { return driver.control(L(QString::fromUtf8(key))); }
    QQuickItem* launchButton() { return driver.named(QStringLiteral("launchButton")); }
    QQuickItem* gameCard(const QString& name) { return driver.control(name, "name"); }
    QQuickItem* otherGameCard() {
        return gameCard(driver.model.state.game == GameKind::ets2 ? kAts : kEts2);
    }
    void clickButton(const char* key) {
        QQuickItem* found = button(key);
        ASSERT_NE(found, nullptr) << "no control shows " << key;
        driver.click(found);
    }
    void clickLaunch() {
        QQuickItem* launch = launchButton();
        ASSERT_NE(launch, nullptr);
        driver.click(launch);
    }
    bool cardShown() { return button("help.dismiss") != nullptr; }
    void failLaunch() {
        driver.nextLaunch = Outcome::fails;
        clickLaunch();
        ASSERT_TRUE(cardShown()) << "a failed launch shows the assistance card";
    }
    // How bright the control's brightest pixel is now (its label, its
    // picture), its page scrolled to it: a held control is drawn dimmed.
    int brightness(QQuickItem* item) {
        const QRect place = driver.placeOf(item);
        const QImage picture = driver.picture().copy(place);
        int brightest = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                brightest = std::max(brightest, qGray(picture.pixel(x, y)));
        }
        return brightest;
    }
    bool looksHeld(int now, int idle) { return now < idle * 3 / 4; }
    // How many items of the view `type` the window holds (shown ones only, or all).
    qsizetype made(const char* type, bool onlyShown) {
        return driver
            .items([&](QQuickItem* item) {
                return QString::fromLatin1(item->metaObject()->className())
                           .startsWith(QLatin1String(type)) &&
                       (!onlyShown || test::driver_detail::shown(item));
            })
            .size();
    }
    int count(const QStringList& calls, const char* call) {
        return int(calls.count(QString::fromLatin1(call)));
    }

    MainWindowDriver driver;
};

TEST_F(MainWindowInteractionTest, EveryPageBySidebarClickAndByItsShortcut) {
    open();
    const QVariantList pages = driver.shell().pages();
    for (int index = 0; index < pages.size(); ++index) {
        const QString title = pages[index].toMap().value(QStringLiteral("title")).toString();
        SCOPED_TRACE(title.toStdString());
        QQuickItem* entry = driver.control(title, "title");
        ASSERT_NE(entry, nullptr);
        driver.click(entry);
        EXPECT_EQ(driver.shell().pageIndex(), index);
    }
    for (int index = pages.size() - 1; index >= 0; --index) {
        driver.press(Qt::Key(Qt::Key_1 + index), Qt::ControlModifier);
        EXPECT_EQ(driver.shell().pageIndex(), index);
    }
}

// Each sheet comes up the way a user brings it up and goes by its own
// button and by Escape.
TEST_F(MainWindowInteractionTest, EachSheetComesAndGoes) {
    open();
    ContentViewModel& shell = driver.shell();

    // Diagnostics, from the assistance card.
    failLaunch();
    for (bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "diagnostics by Escape" : "diagnostics by its button");
        clickButton("diagnostics.open");
        ASSERT_TRUE(shell.showDiagnostics());
        if (byEscape)
            driver.press(Qt::Key_Escape);
        else
            clickButton("tools.close");
        EXPECT_FALSE(shell.showDiagnostics());
    }
    clickButton("help.dismiss");

    // The version prompt, from a launch that waits for the user's word.
    for (bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "prompt by Escape" : "prompt by its cancel button");
        driver.nextLaunch = Outcome::parks;
        clickLaunch();
        ASSERT_TRUE(shell.showCompatibilityPrompt());
        if (byEscape)
            driver.press(Qt::Key_Escape);
        else
            clickButton("common.cancel");
        EXPECT_FALSE(shell.showCompatibilityPrompt());
        EXPECT_EQ(count(driver.model.calls, "cancelCompatibilityLaunch(true)"), byEscape ? 2 : 1);
    }

    // The microphone sheet, from a launch without access.
    driver.microphone.setStatus(MicrophoneAuthorization::denied);
    for (bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "microphone by Escape" : "microphone by not now");
        driver.model.calls.clear();
        clickLaunch();
        ASSERT_TRUE(shell.showMicrophoneIntro());
        if (byEscape) {
            driver.press(Qt::Key_Escape);
        } else {
            QQuickItem* later = driver.control(QStringLiteral("Most nem"));
            ASSERT_NE(later, nullptr);
            driver.click(later);
        }
        EXPECT_FALSE(shell.showMicrophoneIntro());
        EXPECT_EQ(count(driver.model.calls, "launchHaulnet"), 0);
    }
}

TEST_F(MainWindowInteractionTest, FirstRunSetupSheetComesAtAppearanceAndGoesByItsButton) {
    driver.defaults.setValue(QStringLiteral("setupCompletedVersion"), 0);
    open();
    ASSERT_TRUE(driver.shell().showSetup());
    clickButton("setup.later");
    EXPECT_FALSE(driver.shell().showSetup());
    EXPECT_TRUE(driver.model.calls.contains(QStringLiteral("setSetupActive(false)")));
}

// The card of a failed launch goes by each of its three roads, each time
// laid out again while its buttons go.
TEST_F(MainWindowInteractionTest, AssistanceCardGoesByEachRoad) {
    open();
    const char* roads[] = {"dismiss", "the other game", "launch again"};
    for (const char* road : roads) {
        SCOPED_TRACE(road);
        failLaunch();
        const QString road_ = QString::fromLatin1(road);
        if (road_ == QLatin1String("dismiss")) {
            clickButton("help.dismiss");
        } else if (road_ == QLatin1String("the other game")) {
            const GameKind before = driver.model.state.game;
            QQuickItem* other = otherGameCard();
            ASSERT_NE(other, nullptr);
            driver.click(other);
            EXPECT_NE(driver.model.state.game, before);
        } else {
            driver.nextLaunch = Outcome::starts;
            clickLaunch();
            EXPECT_TRUE(driver.model.state.running);
        }
        EXPECT_FALSE(cardShown());
        EXPECT_FALSE(driver.games.state.issue.has_value());
        // The page is drawn again with the card gone.
        EXPECT_FALSE(driver.picture().isNull());
    }
}

TEST_F(MainWindowInteractionTest, GameSwitchByCardMovesTheSelection) {
    open();
    for (const QString& name : {kAts, kEts2, kAts}) {
        SCOPED_TRACE(name.toStdString());
        QQuickItem* card = gameCard(name);
        ASSERT_NE(card, nullptr);
        driver.click(card);
        EXPECT_EQ(GameKinds::rawValue(driver.model.state.game), name);
        // The same card is still there, now marked as selected.
        EXPECT_EQ(gameCard(name), card);
        EXPECT_TRUE(card->property("selected").toBool());
    }
}

TEST_F(MainWindowInteractionTest, FailedLaunchThenRetryStartsItAndTheConsoleStopsIt) {
    open();
    failLaunch();
    driver.nextLaunch = Outcome::starts;
    clickLaunch();
    ASSERT_TRUE(driver.model.state.running);
    EXPECT_FALSE(cardShown());
    ASSERT_NE(button("Leállítás"), nullptr) << "a running launch shows its stop button";

    QQuickItem* console =
        driver.control(driver.shell().pages()[2].toMap().value("title").toString(), "title");
    ASSERT_NE(console, nullptr);
    driver.click(console);
    driver.advanceClock(PressGuard::afterAppearing);
    clickButton("Játék leállítása");
    EXPECT_EQ(count(driver.model.calls, "stopBottle"), 1);
    EXPECT_FALSE(driver.model.state.running);
    EXPECT_EQ(button("Játék leállítása"), nullptr) << "no stop button without a launch";
}

// The second click of a double click on "Launch anyway" falls on the stop
// button that the started launch brings up under the pointer: it must not
// stop what the first click started.
TEST_F(MainWindowInteractionTest, DoubleClickOnLaunchAnywayLeavesTheLaunchRunning) {
    open();
    driver.nextLaunch = Outcome::parks;
    clickLaunch();
    QQuickItem* anyway = button("compat.anyway");
    ASSERT_NE(anyway, nullptr);
    const QRect pressed = driver.placeOf(anyway);

    driver.doubleClick(anyway);
    EXPECT_EQ(count(driver.games.calls, "confirmCompatibilityLaunch"), 1);
    ASSERT_TRUE(driver.model.state.running);
    QQuickItem* stop = button("Leállítás");
    ASSERT_NE(stop, nullptr);
    // The case in question: the stop button came up where the pointer was.
    ASSERT_TRUE(driver.placeOf(stop).contains(pressed.center()));
    EXPECT_EQ(count(driver.model.calls, "stopBottle"), 0);
    EXPECT_TRUE(driver.model.state.running);

    // A moment later, a press on it stops the launch.
    driver.advanceClock(PressGuard::afterAppearing);
    driver.click(stop);
    EXPECT_EQ(count(driver.model.calls, "stopBottle"), 1);
}

TEST_F(MainWindowInteractionTest, OpenSteamPressedOverAndOverOpensItOnce) {
    open();
    QQuickItem* steam = button("Steam megnyitása");
    ASSERT_NE(steam, nullptr);
    const int idle = brightness(steam);
    const QPoint at = driver.placeOf(steam).center();
    for (int i = 0; i < 45; ++i)
        driver.clickAt(at);
    EXPECT_EQ(count(driver.model.calls, "openSteam"), 1);
    EXPECT_TRUE(looksHeld(brightness(steam), idle)) << "while Steam opens, its button looks held";

    // Once the opening's time is up, the button opens Steam again.
    driver.advanceClock(ContentViewModel::steamOpeningTime);
    driver.modelReports();
    EXPECT_FALSE(looksHeld(brightness(steam), idle));
    driver.clickAt(at);
    EXPECT_EQ(count(driver.model.calls, "openSteam"), 2);
}

// The amber of the look, as the window draws it.
bool isAccent(QColor pixel) {
    const QColor amber = LauncherStyle::amber();
    return std::abs(pixel.red() - amber.red()) <= 2 &&
           std::abs(pixel.green() - amber.green()) <= 2 &&
           std::abs(pixel.blue() - amber.blue()) <= 2;
}

// Tab walks the controls in order, each showing where the focus is; eight
// Tabs reach the launch button and Space presses it.
TEST_F(MainWindowInteractionTest, TabShowsAFocusRingOnEveryControlOnTheWayToLaunch) {
    open();
    QList<QQuickItem*> visited;
    for (int tab = 1; tab <= 8; ++tab) {
        SCOPED_TRACE(tab);
        driver.press(Qt::Key_Tab);
        QQuickItem* focused = driver.window().activeFocusItem();
        ASSERT_NE(focused, nullptr);
        ASSERT_FALSE(visited.contains(focused));
        visited << focused;
        // The ring lies just outside the control, in the accent colour.
        const QRect place = driver.placeOf(focused);
        const QImage picture = driver.picture();
        const QPoint left(place.left() - 2, place.center().y());
        EXPECT_TRUE(isAccent(picture.pixelColor(left)))
            << "no focus ring beside " << focused->metaObject()->className() << " at " << left.x()
            << "," << left.y();
    }
    EXPECT_EQ(visited.constLast(), launchButton());
    driver.press(Qt::Key_Space);
    EXPECT_EQ(count(driver.model.calls, "launchHaulnet"), 1);
}

TEST_F(MainWindowInteractionTest, ControlsHeldDuringALaunchLookHeld) {
    open();
    QQuickItem* card = gameCard(kAts);
    QQuickItem* steam = button("Steam megnyitása");
    ASSERT_NE(card, nullptr);
    ASSERT_NE(steam, nullptr);
    const int cardIdle = brightness(card);
    const int steamIdle = brightness(steam);
    driver.nextLaunch = Outcome::starts;
    clickLaunch();
    ASSERT_TRUE(driver.model.state.running);
    EXPECT_TRUE(looksHeld(brightness(card), cardIdle));
    EXPECT_TRUE(looksHeld(brightness(steam), steamIdle));
}

// The settings command still switches the page behind a sheet; the sheet
// stays.
TEST_F(MainWindowInteractionTest, SettingsCommandSwitchesThePageBehindASheet) {
    open();
    driver.microphone.setStatus(MicrophoneAuthorization::denied);
    clickLaunch();
    ASSERT_TRUE(driver.shell().showMicrophoneIntro());
    driver.press(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(driver.shell().page(), LauncherPage::settings);
    EXPECT_TRUE(driver.shell().showMicrophoneIntro());
}

// The start makes none of the games page's parts that it does not show; each
// is made once it shows.
TEST_F(MainWindowInteractionTest, TheStartMakesNoPartOfTheGamesPageThatItDoesNotShow) {
    open();
    EXPECT_EQ(made("SessionRowView", false), 0) << "nothing recorded, no row is made";
    EXPECT_EQ(made("SessionHistoryView", false), 0) << "no history, no group is made";
    EXPECT_EQ(made("Spinner", false), 0) << "the launch button is not busy";
    EXPECT_LE(driver
                  .items([](QQuickItem* item) {
                      return item->objectName() == QLatin1String("focusRing");
                  })
                  .size(),
              1)
        << "a focus ring for the focused control only";
    const QString report = L(QStringLiteral("report.last"));
    const auto reportButtons = [&] {
        return driver.items([&](QQuickItem* item) { return item->property("text") == report; });
    };
    EXPECT_TRUE(reportButtons().isEmpty()) << "no failure, no report button";

    driver.activity.begin(GameKind::ets2);
    driver.activity.finish(LaunchStage::failed, QStringLiteral("steam"));
    driver.activity.capture(QStringLiteral("launch_failed"));
    driver.picture();
    EXPECT_EQ(made("SessionRowView", true), 1) << "the failed attempt is the last one";
    QQuickItem* button = driver.control(report);
    ASSERT_NE(button, nullptr) << "the failure's report button shows";
    driver.click(button);
    EXPECT_NE(driver.named(QStringLiteral("reportSend")), nullptr) << "and opens the report";
}

// The activity card makes its last attempt and its history group only once
// there is something to show; the group opens by its header and is still
// open when it comes back after the switch went off and on.
TEST_F(MainWindowInteractionTest, TheActivityCardMakesItsHistoryOnceThereIsOneAndKeepsItOpen) {
    const auto finishTwo = [&] {
        for (int i = 0; i < 2; ++i) {
            driver.activity.begin(GameKind::ets2);
            driver.activity.finish(LaunchStage::finished);
        }
        // A look at the window lays it out as its next frame would.
        driver.picture();
    };
    open();
    driver.activity.setKeepHistory(true);
    finishTwo();
    EXPECT_EQ(made("SessionRowView", true), 1) << "the last attempt only, the group closed";
    QQuickItem* header = driver.named(QStringLiteral("historyGroup"));
    ASSERT_NE(header, nullptr);
    driver.click(header);
    const qsizetype open = made("SessionRowView", true);
    EXPECT_EQ(open, 1 + driver.activity.history().size()) << "the header opens the group";

    driver.activity.setKeepHistory(false);
    driver.picture();
    EXPECT_EQ(driver.named(QStringLiteral("historyGroup")), nullptr);
    driver.activity.setKeepHistory(true);
    finishTwo();
    ASSERT_NE(driver.named(QStringLiteral("historyGroup")), nullptr);
    EXPECT_EQ(made("SessionRowView", true), 1 + driver.activity.history().size())
        << "the group comes back open";
}

} // namespace
} // namespace hn
