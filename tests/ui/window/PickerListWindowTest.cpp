// The pickers' lists in the real window, opened with clicks and with keys as
// a user opens them: what Escape closes, how a list goes when its picker
// goes, and a picker that keeps showing the game however the game changes.
#include "engine/l10n/L.h"
#include "ui/support/MainWindowDriver.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/reports/ReportsViews.h"

#include <QPointer>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace hn {
namespace {

using test::MainWindowDriver;
using namespace std::chrono_literals;

class PickerListWindowTest : public ::testing::Test {
public:
    void SetUp() override { test::uiTestApp(); }

    void open() { ASSERT_TRUE(driver.open()); }
    QQuickItem* named(const char* name) { return driver.named(QString::fromLatin1(name)); }
    void clickNamed(const char* name) {
        QQuickItem* item = named(name);
        ASSERT_NE(item, nullptr) << "nothing named " << name;
        driver.click(item);
        driver.advanceClock(1s);
    }
    // The setup wizard at its second step, which has the game picker.
    void wizardAtItsSecondStep() {
        driver.showPage(LauncherPage::settings);
        clickNamed("setupButton");
        ASSERT_TRUE(driver.shell().showSetup());
        QQuickItem* next = driver.control(L(QStringLiteral("setup.next")));
        ASSERT_NE(next, nullptr);
        driver.click(next);
        ASSERT_EQ(counter(), "2 / 4");
    }
    QString counter() {
        QQuickItem* shown = named("setupCounter");
        return shown ? shown->property("text").toString() : QString();
    }
    // Tab until the focus is on `item`, as a keyboard user gets there.
    void tabTo(QQuickItem* item) {
        for (int press = 0; press < 60 && driver.window().activeFocusItem() != item; ++press)
            driver.press(Qt::Key_Tab);
        ASSERT_EQ(driver.window().activeFocusItem(), item) << "Tab never reached the picker";
    }
    void openList(QQuickItem* picker, bool byKeys) {
        ASSERT_NE(picker, nullptr);
        if (byKeys) {
            tabTo(picker);
            driver.press(Qt::Key_Space);
        } else {
            driver.click(picker);
        }
        ASSERT_TRUE(picker->property("opened").toBool());
        ASSERT_TRUE(listShown());
    }
    bool listShown() const {
        return !driver
                    .items([](QQuickItem* item) {
                        return item->objectName() == QLatin1String("pickerList") &&
                               test::driver_detail::shown(item);
                    })
                    .isEmpty();
    }
    // Where the open list shows the option `text`.
    QPoint rowPlace(const QString& text) {
        const QList<QQuickItem*> rows = driver.items([&](QQuickItem* item) {
            return test::driver_detail::isControl(item) && test::driver_detail::shown(item) &&
                   item->property("text") == text && item->parentItem() &&
                   item->parentItem()->inherits("QQuickColumn");
        });
        return rows.size() == 1 ? driver.placeOf(rows.constFirst()).center() : QPoint();
    }
    void setBottles(const QStringList& paths, const QString& selected) {
        ScriptedGamesModel::State next = driver.games.state;
        next.bottlePaths = paths;
        next.selectedBottlePath = selected;
        driver.games.apply(next);
    }
    void setRunning(bool running) {
        ScriptedShellModel::State next = driver.model.state;
        next.running = running;
        driver.model.apply(next);
    }

    MainWindowDriver driver;
};

// Escape with a list open closes the list and nothing else, on a sheet and on
// a page, however the list was opened; the next Escape goes where it went
// before the list opened.
struct EscapeCase {
    const char* name;
    bool onSheet;
    bool byKeys;
};

class EscapeOnAnOpenList : public PickerListWindowTest,
                           public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeOnAnOpenList, ClosesTheListOnly) {
    const EscapeCase& each = GetParam();
    open();
    if (each.onSheet)
        wizardAtItsSecondStep();
    else
        driver.showPage(LauncherPage::settings);
    // Made by the wizard, the picker goes with it.
    const QPointer<QQuickItem> picker =
        named(each.onSheet ? "setupGamePicker" : "appLanguagePicker");
    openList(picker, each.byKeys);
    if (HasFatalFailure())
        return;

    driver.press(Qt::Key_Escape);
    ASSERT_TRUE(picker) << "Escape closed the wizard";
    EXPECT_FALSE(picker->property("opened").toBool());
    EXPECT_FALSE(listShown());
    EXPECT_EQ(driver.shell().page(), LauncherPage::settings);
    if (each.byKeys) {
        EXPECT_EQ(driver.window().activeFocusItem(), picker) << "the focus is back on it";
    }
    if (each.onSheet) {
        EXPECT_TRUE(driver.shell().showSetup()) << "Escape closed the wizard";
        EXPECT_EQ(counter(), "2 / 4");
        // The list is closed: now Escape is the wizard's.
        driver.press(Qt::Key_Escape);
        EXPECT_FALSE(driver.shell().showSetup());
    }
}

INSTANTIATE_TEST_SUITE_P(SheetsAndPages, EscapeOnAnOpenList,
                         ::testing::Values(EscapeCase{"WizardOpenedByAClick", true, false},
                                           EscapeCase{"WizardOpenedByKeys", true, true},
                                           EscapeCase{"PageOpenedByAClick", false, false},
                                           EscapeCase{"PageOpenedByKeys", false, true}),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) {
                             return std::string(info.param.name);
                         });

// With the keyboard alone: open, move down a row, choose; the focus stays
// on the picker.
TEST_F(PickerListWindowTest, AKeyboardUserChoosesWithTheArrowKeysAndReturn) {
    open();
    driver.showPage(LauncherPage::settings);
    QQuickItem* picker = named("gamePicker");
    openList(picker, true);
    driver.press(Qt::Key_Down);
    driver.press(Qt::Key_Return);
    EXPECT_EQ(driver.model.state.game, GameKind::ats);
    EXPECT_FALSE(listShown());
    EXPECT_EQ(driver.window().activeFocusItem(), picker);
    EXPECT_EQ(picker->property("currentIndex").toInt(), 1);
}

// A list closes when its picker goes: its page left by the shortcut, held
// by a launch, behind a sheet, or with the sheet it was on.
TEST_F(PickerListWindowTest, AnOpenListGoesWithItsPicker) {
    open();
    setBottles({"/b/One", "/b/Two"}, "/b/One");
    driver.showPage(LauncherPage::settings);

    // The page switch: a click where the list was changes nothing.
    QQuickItem* sizes = named("desktopSizePicker");
    openList(sizes, false);
    const QPoint row = rowPlace(QStringLiteral("2560x1440"));
    ASSERT_FALSE(row.isNull());
    driver.press(Qt::Key_4, Qt::ControlModifier);
    ASSERT_EQ(driver.shell().page(), LauncherPage::servers);
    EXPECT_FALSE(sizes->property("opened").toBool());
    EXPECT_FALSE(listShown());
    driver.clickAt(row);
    EXPECT_FALSE(driver.settings->calls.join(' ').contains(QStringLiteral("setDesktopSize")))
        << driver.settings->calls.join(' ').toStdString();

    // A launch that starts holds the bottle picker.
    driver.showPage(LauncherPage::settings);
    QQuickItem* bottles = named("bottlePicker");
    openList(bottles, false);
    setRunning(true);
    EXPECT_FALSE(bottles->isEnabled());
    EXPECT_FALSE(bottles->property("opened").toBool());
    EXPECT_FALSE(listShown());
    setRunning(false);

    // A sheet in front.
    openList(bottles, false);
    driver.reports().tools()->openSetup();
    driver.modelReports();
    ASSERT_TRUE(driver.shell().showSetup());
    EXPECT_FALSE(bottles->property("opened").toBool());
    EXPECT_FALSE(listShown());

    // The sheet it was on goes.
    QQuickItem* next = driver.control(L(QStringLiteral("setup.next")));
    ASSERT_NE(next, nullptr);
    driver.click(next);
    openList(named("setupGamePicker"), false);
    driver.shell().setShowSetup(false);
    driver.modelReports();
    EXPECT_FALSE(listShown());
}

// An open list goes when its picker moves, and a click where it was does
// not choose: the wheel rolled over the page beside the list, or a card that
// comes up above the picker.
struct MoveCase {
    const char* name;
    std::function<void(PickerListWindowTest&, QQuickItem* picker)> move;
};

void PrintTo(const MoveCase& each, std::ostream* out) {
    *out << each.name;
}

class AnOpenListWhosePickerMoves : public PickerListWindowTest,
                                   public ::testing::WithParamInterface<MoveCase> {};

TEST_P(AnOpenListWhosePickerMoves, ClosesAndAClickWhereItWasChoosesNothing) {
    open();
    driver.showPage(LauncherPage::settings);
    QQuickItem* picker = named("gamePicker");
    ASSERT_NE(picker, nullptr);
    driver.placeOf(picker);
    openList(picker, false);
    if (HasFatalFailure())
        return;
    const QPoint row = rowPlace(QStringLiteral("American Truck Simulator"));
    ASSERT_FALSE(row.isNull());
    const QPointF before = picker->mapToScene(QPointF());

    GetParam().move(*this, picker);
    ASSERT_NE(picker->mapToScene(QPointF()), before) << "the picker did not move";
    EXPECT_FALSE(picker->property("opened").toBool());
    EXPECT_FALSE(listShown());
    driver.clickAt(row);
    EXPECT_EQ(driver.model.state.game, GameKind::ets2);
}

const MoveCase kMoves[] = {
    {"WheelOverThePage",
     [](PickerListWindowTest& t, QQuickItem* picker) {
         // Beside the list, over the label of the picker's row; the page
         // was scrolled down to the picker.
         const QRect place = picker->mapRectToScene(picker->boundingRect()).toAlignedRect();
         t.driver.wheel(QPoint(place.left() - 200, place.center().y()), -3);
     }},
    {"ACardAbove",
     [](PickerListWindowTest& t, QQuickItem*) {
         ScriptedGamesModel::State next = t.driver.games.state;
         next.issue = LaunchIssue::steam;
         t.driver.games.apply(next);
         t.driver.modelReports();
         // The next frame lays the page out anew.
         t.driver.picture();
     }},
};

INSTANTIATE_TEST_SUITE_P(SettingsPage, AnOpenListWhosePickerMoves, ::testing::ValuesIn(kMoves),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                             return std::string(info.param.name);
                         });

// A keyboard user's focus stays where it was while the mouse chooses in a
// list further down: the page stays where the user rolled it, with the
// chosen option in view, and does not jump back to the focused control.
TEST_F(PickerListWindowTest, AChoiceWithTheMouseLeavesThePageWhereItWas) {
    open();
    driver.showPage(LauncherPage::settings);
    QQuickItem* focused = named("appLanguagePicker");
    QQuickItem* picker = named("gamePicker");
    ASSERT_NE(focused, nullptr);
    ASSERT_NE(picker, nullptr);
    tabTo(focused);
    if (HasFatalFailure())
        return;
    QQuickItem* page = test::driver_detail::scrollingParent(picker);
    ASSERT_NE(page, nullptr);
    const auto inView = [page](QQuickItem* item) {
        return item->mapRectToItem(page, item->boundingRect());
    };
    // Rolled down over the page until the focused control is out of view above.
    const QPoint middle = page->mapRectToScene(page->boundingRect()).center().toPoint();
    for (int roll = 0; roll < 20 && inView(focused).bottom() > 0; ++roll)
        driver.wheel(middle, 1);
    ASSERT_LE(inView(focused).bottom(), 0) << "the wheel did not roll the page";
    ASSERT_TRUE(inView(picker).top() >= 0 && inView(picker).bottom() <= page->height())
        << "the picker is out of view";
    const qreal rolled = page->property("contentY").toReal();

    ASSERT_TRUE(driver.pick(picker, 1));
    EXPECT_EQ(driver.model.state.game, GameKind::ats);
    EXPECT_EQ(page->property("contentY").toReal(), rolled) << "the page jumped";
    EXPECT_EQ(driver.window().activeFocusItem(), focused) << "the focus is back where it was";
}

// The servers page's game picker shows the game after a choice there, and
// goes on following it: changed on the games page, on the settings page and
// by a quick launch.
TEST_F(PickerListWindowTest, TheServersPagesGamePickerFollowsTheGameAfterAChoiceThere) {
    open();
    driver.showPage(LauncherPage::servers);
    QQuickItem* picker = named("serverGamePicker");
    ASSERT_TRUE(driver.pick(picker, 1));
    ASSERT_EQ(driver.model.state.game, GameKind::ats);
    EXPECT_EQ(picker->property("currentIndex").toInt(), 1);

    driver.showPage(LauncherPage::games);
    QQuickItem* card = driver.control(QStringLiteral("Euro Truck Simulator 2"), "name");
    ASSERT_NE(card, nullptr);
    driver.click(card);
    ASSERT_EQ(driver.model.state.game, GameKind::ets2);
    EXPECT_EQ(picker->property("currentIndex").toInt(), 0) << "after the games page";

    driver.showPage(LauncherPage::settings);
    ASSERT_TRUE(driver.pick(named("gamePicker"), 1));
    ASSERT_EQ(driver.model.state.game, GameKind::ats);
    EXPECT_EQ(picker->property("currentIndex").toInt(), 1) << "after the settings page";

    driver.shell().handleQuickLaunch(QVariant::fromValue(GameKind::ets2));
    ASSERT_EQ(driver.model.state.game, GameKind::ets2);
    EXPECT_EQ(picker->property("currentIndex").toInt(), 0) << "after a quick launch";

    // Back on its page it reads the game.
    driver.showPage(LauncherPage::servers);
    ASSERT_EQ(named("serverGamePicker"), picker);
    const QList<QQuickItem*> shown = driver.items([&](QQuickItem* item) {
        return item->parentItem() == picker && item->inherits("QQuickText") &&
               item->property("text") == QStringLiteral("Euro Truck Simulator 2");
    });
    EXPECT_EQ(shown.size(), 1);
}

} // namespace
} // namespace hn
