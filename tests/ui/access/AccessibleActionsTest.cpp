// The main window driven through Qt's accessibility interface, as an
// assistive client drives it: its press, toggle and focus actions do what a
// click does, and only where a click could, never behind a sheet or on a
// page that went away; the keyboard focus follows page switches and sheets.
#include "engine/l10n/L.h"
#include "ui/support/AccessibleTree.h"
#include "ui/support/MainWindowDriver.h"
#include "ui/support/SettingsFile.h"
#include "ui/support/UiTestApp.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hn {
namespace {

using test::MainWindowDriver;
namespace a11y = test::accessible;

const QString kAts = QStringLiteral("American Truck Simulator");

// Tests find nodes by role and name or by object name, ask for actions through act(), and compare
// the outcome with the state and the recorded calls the driver exposes.
class AccessibleActionsTest : public ::testing::Test {
public:
    void SetUp() override { test::uiTestApp(); }

    void open() { ASSERT_TRUE(driver.open()); }
    QAccessibleInterface* root() { return a11y::windowNode(driver.window()); }
    // A missing item gives a null node, so a test needs one null check for both "no item" and "no
    // node". Qt keeps ownership of the interface; callers do not delete it.
    QAccessibleInterface* nodeOf(QQuickItem* item) {
        return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    }
    QAccessibleInterface* named(const char* objectName) {
        return nodeOf(driver.named(QString::fromLatin1(objectName)));
    }
    // `key` goes through L() first, so the lookup uses the name in the language the window shows.
    // Both dotted keys and Hungarian source texts are passed.
    QAccessibleInterface* button(const char* key) {
        return a11y::node(root(), QAccessible::Button, L(QString::fromUtf8(key)));
    }
    // The page's enum value is its index in the shell's page list, so the two orders must agree.
    // Taking the title from that list keeps the lookup in step with the sidebar.
    QAccessibleInterface* pageTab(LauncherPage page) {
        const QString title =
            driver.shell().pages()[int(page)].toMap().value(QStringLiteral("title")).toString();
        return a11y::node(root(), QAccessible::PageTab, title);
    }
    // Asks for `action` and lets the window take its next turns, as the
    // client's next request would find it.
    void act(QAccessibleInterface* node, const QString& action) {
        // Asserts only that the request was accepted. Whether it had an effect is for the test to
        // check, which is how the tests of blocked controls can use this too.
        ASSERT_TRUE(a11y::act(node, action)) << "no " << action.toStdString() << " action";
        settle();
    }
    // The first pass handles what the action queued, and the second what was queued while the
    // picture was taken.
    void settle() {
        QCoreApplication::processEvents();
        driver.picture();
        QCoreApplication::processEvents();
    }
    // The node that has the accessible focus, as a screen reader asks for it.
    QAccessibleInterface* focusNode() { return root()->focusChild(); }
    // True for `node` itself or anything below it, as the focus may rest on a child. With nothing
    // focused it is false.
    bool focusIsIn(QAccessibleInterface* node) {
        QAccessibleInterface* focused = focusNode();
        return focused && (focused == node || a11y::isBelow(focused, node));
    }

    MainWindowDriver driver;
    // Holds the data folder and the import file of a test, and is deleted with the fixture.
    QTemporaryDir files;
};

// An alert in front: nothing behind it takes a press, a toggle or the focus.
TEST_F(AccessibleActionsTest, BehindAnAlertNoActionReachesAControl) {
    open();
    driver.showPage(LauncherPage::settings);
    driver.settings->dataDirectory = files.filePath(QStringLiteral("data"));
    // The driver's file panel will answer with this file, so the import goes on to its question
    // without a real panel.
    driver.panels.answer =
        test::writeSettingsFile(files.filePath(QStringLiteral("import.json")), GameProfile());
    // The nodes are fetched before the alert opens, like those a client already holds; the
    // requests below go to these same nodes.
    QAccessibleInterface* games = pageTab(LauncherPage::games);
    QAccessibleInterface* hide = named("hideOnLaunch");
    QAccessibleInterface* browse = named("chooseGameDirectory");
    ASSERT_NE(games, nullptr);
    ASSERT_NE(hide, nullptr);
    ASSERT_NE(browse, nullptr);
    act(named("importSettings"), QAccessibleActionInterface::pressAction());
    QAccessibleInterface* alert =
        a11y::node(root(), QAccessible::AlertMessage, L(QStringLiteral("transfer.confirm")));
    ASSERT_NE(alert, nullptr) << "the import question is not an alert";
    // Checked first, because the final focus check means something only if the alert had the focus
    // to begin with.
    ASSERT_TRUE(focusIsIn(alert))
        << "the alert came up without the focus: "
        << (driver.window().activeFocusItem()
                ? driver.window().activeFocusItem()->metaObject()->className()
                : "none");
    // Opening the page and starting the import may have left entries; from here on, whatever is
    // recorded comes from the five requests below.
    driver.settings->calls.clear();
    driver.model.calls.clear();
    driver.panels.titles.clear();

    act(games, QAccessibleActionInterface::pressAction());
    act(hide, QAccessibleActionInterface::toggleAction());
    act(hide, QAccessibleActionInterface::pressAction());
    act(browse, QAccessibleActionInterface::pressAction());
    act(browse, QAccessibleActionInterface::setFocusAction());

    EXPECT_EQ(driver.shell().page(), LauncherPage::settings)
        << "a press behind the alert switched the page";
    // Not enough alone: a toggle and a press that both got through would flip the box to true and
    // back to false. The empty call list below covers that case.
    EXPECT_FALSE(driver.settings->hide);
    EXPECT_TRUE(driver.settings->calls.isEmpty()) << driver.settings->calls.join(' ').toStdString();
    EXPECT_TRUE(driver.model.calls.isEmpty()) << driver.model.calls.join(' ').toStdString();
    EXPECT_TRUE(driver.panels.titles.isEmpty());
    EXPECT_TRUE(focusIsIn(alert)) << "the focus left the alert for "
                                  << (focusNode()
                                          ? focusNode()->text(QAccessible::Name).toStdString()
                                          : std::string("nothing"));
}

// A page that went away: its controls take no action and no key.
TEST_F(AccessibleActionsTest, OnAHiddenPageNoActionOrKeyReachesAControl) {
    // Recorded before the window opens, as in the other tests that use activity.clear or
    // report.last.
    driver.recordFailedAttempt();
    open();
    QAccessibleInterface* card = nodeOf(driver.control(kAts, "name"));
    QAccessibleInterface* clear = button("activity.clear");
    ASSERT_NE(card, nullptr);
    ASSERT_NE(clear, nullptr);
    // The card gets the focus while its page is still shown, so the Space below would press it if
    // the hidden page kept the keyboard.
    act(card, QAccessibleActionInterface::setFocusAction());
    ASSERT_TRUE(card->state().focused);
    driver.model.calls.clear();

    driver.press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(driver.shell().page(), LauncherPage::settings);
    // Tries the keyboard route first; the three requests after it try the accessibility route to
    // the same hidden page.
    driver.press(Qt::Key_Space);
    act(card, QAccessibleActionInterface::pressAction());
    act(clear, QAccessibleActionInterface::pressAction());
    act(clear, QAccessibleActionInterface::setFocusAction());

    EXPECT_NE(driver.model.state.game, GameKind::ats) << "the hidden games page chose a game";
    EXPECT_TRUE(driver.model.calls.isEmpty()) << driver.model.calls.join(' ').toStdString();
    EXPECT_FALSE(driver.reports().activity()->confirmingClear())
        << "the hidden button opened its alert";
    EXPECT_FALSE(clear->state().focused);
    EXPECT_FALSE(card->state().focused);
}

// Ctrl+2 and a press on a sidebar entry: the page shown has the focus.
TEST_F(AccessibleActionsTest, APageSwitchPutsTheFocusOnThePageShown) {
    open();
    // A page's pane carries the same title as its sidebar entry, so the role Pane is what tells
    // the page from the tab.
    const auto pageHasFocus = [this](LauncherPage page) {
        const QString title =
            driver.shell().pages()[int(page)].toMap().value(QStringLiteral("title")).toString();
        return focusIsIn(a11y::node(root(), QAccessible::Pane, title));
    };
    QAccessibleInterface* card = nodeOf(driver.control(kAts, "name"));
    ASSERT_NE(card, nullptr);
    // Starts with the focus inside the page that is about to go, where a switch could leave it
    // behind.
    act(card, QAccessibleActionInterface::setFocusAction());

    driver.press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_TRUE(pageHasFocus(LauncherPage::settings));

    // Here the pressed sidebar entry could hold the focus itself, so the check asks for the page's
    // pane and not just for some focus.
    act(pageTab(LauncherPage::servers), QAccessibleActionInterface::pressAction());
    EXPECT_EQ(driver.shell().page(), LauncherPage::servers);
    EXPECT_TRUE(pageHasFocus(LauncherPage::servers));

    driver.press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(pageHasFocus(LauncherPage::games));
}

// A sheet takes the focus when it opens, as the alert it is, and hands it
// back to the control that opened it when it goes.
TEST_F(AccessibleActionsTest, ASheetTakesTheFocusAndGivesItBack) {
    driver.recordFailedAttempt();
    open();
    QAccessibleInterface* clear = button("activity.clear");
    ASSERT_NE(clear, nullptr);
    // Opening the alert from the keyboard with the button focused fixes which control must get the
    // focus back.
    act(clear, QAccessibleActionInterface::setFocusAction());
    driver.press(Qt::Key_Space);
    ASSERT_TRUE(driver.reports().activity()->confirmingClear());
    QAccessibleInterface* focused = focusNode();
    ASSERT_NE(focused, nullptr) << "nothing has the focus with the alert up";
    // The focus is on the alert node itself, not on a button inside it, so the reader gets the
    // question as the focused node's name.
    EXPECT_EQ(focused->role(), QAccessible::AlertMessage);
    EXPECT_EQ(focused->text(QAccessible::Name), driver.reports().activity()->clearText());

    // Escape leaves the question without confirming it.
    driver.press(Qt::Key_Escape);
    ASSERT_FALSE(driver.reports().activity()->confirmingClear());
    // Comparing pointers works because Qt caches one interface per object.
    EXPECT_EQ(focusNode(), clear) << "the focus did not come back to the button";
}

// The failure report's text, where Tab takes the keyboard, is editable
// text with the report as its value, and has the accessible focus.
TEST_F(AccessibleActionsTest, TheReportTextHasTheFocusWhenItHasTheKeyboard) {
    driver.recordFailedAttempt();
    open();
    QQuickItem* report = driver.control(L(QStringLiteral("report.last")));
    ASSERT_NE(report, nullptr);
    driver.click(report);
    QQuickItem* editor = driver.named(QStringLiteral("reportEditor"));
    ASSERT_NE(editor, nullptr);
    // Does not depend on how many stops lie before the editor. The limit of 30 presses makes a
    // focus chain that misses it end in the assertion below instead of an endless loop.
    for (int press = 0; press < 30 && driver.window().activeFocusItem() != editor; ++press)
        driver.press(Qt::Key_Tab);
    ASSERT_EQ(driver.window().activeFocusItem(), editor) << "Tab never reached the report";
    QAccessibleInterface* focused = focusNode();
    ASSERT_NE(focused, nullptr) << "the reader sees nothing focused";
    EXPECT_EQ(focused->object(), editor);
    EXPECT_EQ(focused->role(), QAccessible::EditableText);
    EXPECT_TRUE(focused->state().focused);
    // Checked apart from the comparison below, which would also hold if both texts were empty.
    EXPECT_FALSE(focused->text(QAccessible::Value).isEmpty());
    EXPECT_EQ(focused->text(QAccessible::Value), editor->property("text").toString());
}

// A check box's toggle is the user's change: the owner stores it. A
// disabled one refuses it.
TEST_F(AccessibleActionsTest, AToggleStoresTheSettingAndADisabledBoxRefusesIt) {
    open();
    driver.showPage(LauncherPage::settings);
    QAccessibleInterface* hide = named("hideOnLaunch");
    ASSERT_NE(hide, nullptr);
    act(hide, QAccessibleActionInterface::toggleAction());
    // The value in the settings object shows that the change reached the owner; the node's checked
    // state shows that the box follows it.
    EXPECT_TRUE(driver.settings->hide) << "the toggle did not reach the settings";
    EXPECT_TRUE(hide->state().checked);

    driver.showPage(LauncherPage::updates);
    QQuickItem* automatic = driver.named(QStringLiteral("automaticChecks"));
    ASSERT_NE(automatic, nullptr);
    // A precondition: with an enabled box the requests below would say nothing about refusal.
    ASSERT_FALSE(automatic->isEnabled());
    const bool before = automatic->property("checked").toBool();
    act(nodeOf(automatic), QAccessibleActionInterface::toggleAction());
    act(nodeOf(automatic), QAccessibleActionInterface::pressAction());
    EXPECT_EQ(automatic->property("checked").toBool(), before) << "the disabled box flipped";
}

// The buttons that open a file panel answer their press at once; the panel
// opens after (the game folder's is the launcher's own).
TEST_F(AccessibleActionsTest, AFilePanelOpensAfterThePressActionReturned) {
    struct Case {
        LauncherPage page;
        const char* button;
        // Set for a button that lives in the diagnostics sheet, which must be opened before the
        // button can be found.
        bool diagnostics;
    };
    const Case cases[] = {
        {LauncherPage::settings, "exportSettings", false},
        {LauncherPage::settings, "importSettings", false},
        {LauncherPage::settings, "chooseGameDirectory", false},
        {LauncherPage::games, "diagnosticsSave", true},
    };
    open();
    // Two signs count as "opened": a panel title recorded by the driver, or the model's
    // chooseGameDirectory call, since that folder panel does not go through `driver.panels`.
    const auto opened = [this] {
        return !driver.panels.titles.isEmpty() ||
               driver.model.calls.contains(QStringLiteral("chooseGameDirectory"));
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.button);
        driver.showPage(each.page);
        if (each.diagnostics) {
            driver.shell().setShowDiagnostics(true);
            // The button may appear late or start disabled, so this runs the event loop until it
            // is there and enabled, for at most 30 seconds.
            ASSERT_TRUE(QTest::qWaitFor(
                [this] {
                    QQuickItem* save = driver.named(QStringLiteral("diagnosticsSave"));
                    return save && save->isEnabled();
                },
                30000));
        }
        QAccessibleInterface* node = named(each.button);
        ASSERT_NE(node, nullptr);
        // Cleared for each case, because opened() accepts any entry and one from the case before
        // would count.
        driver.panels.titles.clear();
        driver.model.calls.clear();
        // Calls a11y::act directly, not the fixture's act(), which settles afterwards. Handling
        // events here could open the panel before the next line checks that it is still closed.
        ASSERT_TRUE(a11y::act(node, QAccessibleActionInterface::pressAction()));
        EXPECT_FALSE(opened()) << "the press action waited for the panel";
        EXPECT_TRUE(QTest::qWaitFor(opened, 30000)) << "the panel never opened";
        // Puts the sheet away before the next case shows its page; for cases that never opened it
        // this changes nothing.
        driver.shell().setShowDiagnostics(false);
        settle();
    }
}

// Each picker is named by its label, and its open list is a list with the
// picker's option selected.
TEST_F(AccessibleActionsTest, APickerIsNamedByItsLabelAndItsListShowsTheCurrentRow) {
    struct Case {
        LauncherPage page;
        const char* picker;
        const char* label;
        // Only the first row sets it; the default lets the others leave it out.
        bool onWizard = false;
    };
    const Case cases[] = {
        {LauncherPage::games, "setupLanguagePicker", "Alkalmazás nyelve", true},
        {LauncherPage::settings, "appLanguagePicker", "Nyelv"},
        {LauncherPage::settings, "gamePicker", "Játék"},
        {LauncherPage::settings, "bottlePicker", "CrossOver-palack"},
        {LauncherPage::settings, "desktopSizePicker", "profiles.resolution"},
        {LauncherPage::servers, "serverGamePicker", "Játék"},
        {LauncherPage::updates, "channelPicker", "channel.title"},
    };
    open();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.picker);
        driver.showPage(each.page);
        // Set for every row, not just the wizard's, so the wizard opened for the first row is
        // closed again for the second.
        driver.shell().setShowSetup(each.onWizard);
        settle();
        QAccessibleInterface* picker = named(each.picker);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->role(), QAccessible::ComboBox);
        const QString label = L(QString::fromUtf8(each.label));
        EXPECT_EQ(picker->text(QAccessible::Name), label);
        // The option it shows is below it, for the reader to find.
        const QString shown = a11y::shownOption(picker);
        // The picker's name is its label, so the current value has to be found as a static text
        // below it.
        EXPECT_FALSE(a11y::nodes(picker,
                                 [&](QAccessibleInterface* node) {
                                     return node->role() == QAccessible::StaticText &&
                                            node->text(QAccessible::Name) == shown;
                                 })
                         .isEmpty())
            << "the picker's option " << shown.toStdString() << " is not in the tree";

        act(picker, QAccessibleActionInterface::pressAction());
        // Searched from the window's root and not below the picker, by the picker's own label.
        QAccessibleInterface* list = a11y::node(root(), QAccessible::List, label);
        ASSERT_NE(list, nullptr) << "the open list is not a list named by the label";
        const QList<QAccessibleInterface*> rows = a11y::nodes(
            list, [](QAccessibleInterface* node) { return node->role() == QAccessible::ListItem; });
        // A row missing from the tree, or a stray extra one, shows as a difference from the
        // picker's model.
        EXPECT_EQ(rows.size(), picker->object()->property("model").toList().size());
        const QList<QAccessibleInterface*> selected =
            a11y::nodes(list, [](QAccessibleInterface* node) { return node->state().selected; });
        // Exactly one row may be selected. This is an assertion because constFirst() below needs a
        // non-empty list.
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.constFirst()->text(QAccessible::Name), shown);
        EXPECT_TRUE(focusIsIn(list));
        // Closes the list, so the next row starts without an open popup holding the focus.
        driver.press(Qt::Key_Escape);
    }
}

// The two buttons share the text "Tallózás…", which alone would not tell a listener which is
// which. The name therefore says what is chosen, and AccessibleTreeTest finds the shared text as
// the description.
TEST_F(AccessibleActionsTest, TheTwoBrowseButtonsAreNamedByWhatTheyChoose) {
    open();
    driver.showPage(LauncherPage::settings);
    QAccessibleInterface* folder = named("chooseGameDirectory");
    QAccessibleInterface* bottle = named("chooseBottle");
    ASSERT_NE(folder, nullptr);
    ASSERT_NE(bottle, nullptr);
    EXPECT_EQ(folder->text(QAccessible::Name), L(QStringLiteral("Játék mappája")));
    EXPECT_EQ(bottle->text(QAccessible::Name), L(QStringLiteral("CrossOver-palack")));
    // Searches the whole window, so any further button named by the bare text would fail here too.
    EXPECT_EQ(a11y::nodes(root(),
                          [](QAccessibleInterface* node) {
                              return node->role() == QAccessible::Button &&
                                     node->text(QAccessible::Name) ==
                                         L(QStringLiteral("Tallózás…"));
                          })
                  .size(),
              0);
}

// A help tag is also the control's accessible description; the chosen game
// card is marked selected.
TEST_F(AccessibleActionsTest, HelpTagsAreDescriptionsAndTheChosenCardIsSelected) {
    // Set before the launch button is pressed, so the launch runs on and the stop button has a
    // reason to be shown.
    driver.nextLaunch = MainWindowDriver::LaunchOutcome::starts;
    open();
    const QList<QAccessibleInterface*> badges = a11y::nodes(root(), [](QAccessibleInterface* node) {
        return node->object() && node->object()->objectName() == QLatin1String("readinessBadge");
    });
    // Without this, a window with no badges would pass, as the loop below would check nothing.
    ASSERT_FALSE(badges.isEmpty());
    for (QAccessibleInterface* badge : badges)
        EXPECT_EQ(badge->text(QAccessible::Description),
                  L(QStringLiteral("Részletes rendszerellenőrzés")));
    QAccessibleInterface* ats = nodeOf(driver.control(kAts, "name"));
    QAccessibleInterface* ets2 =
        nodeOf(driver.control(QStringLiteral("Euro Truck Simulator 2"), "name"));
    ASSERT_NE(ats, nullptr);
    ASSERT_NE(ets2, nullptr);
    // Nothing has been chosen yet, so this is the initial selection. Checking both cards shows
    // that the mark is on one and not on the other.
    EXPECT_TRUE(ets2->state().selected);
    EXPECT_FALSE(ats->state().selected);

    act(nodeOf(driver.named(QStringLiteral("launchButton"))),
        QAccessibleActionInterface::pressAction());
    // The launch button's press has settled by now, so the stop button is looked up only in the
    // running state.
    QAccessibleInterface* stop = button("Leállítás");
    ASSERT_NE(stop, nullptr) << "no stop button while the launch runs";
    EXPECT_EQ(stop->text(QAccessible::Description),
              L(QStringLiteral("Leállítja a játékot és a Steamet ebben a CrossOver-palackban")));

    driver.showPage(LauncherPage::settings);
    QAccessibleInterface* reset = named("resetGameDirectory");
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->text(QAccessible::Description),
              L(QStringLiteral("Automatikus játékmappa visszaállítása")));
}

} // namespace
} // namespace hn
