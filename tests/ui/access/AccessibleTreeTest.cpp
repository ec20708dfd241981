// The main window read as a screen reader reads it, through Qt's own
// accessibility interface: every page and sheet holds its texts, headings,
// named controls and dialogs.
#include "ui/support/AccessibleTree.h"

#include "engine/l10n/L.h"
#include "ui/support/MainWindowDriver.h"
#include "ui/support/UiTestApp.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <vector>

namespace hn {
namespace {

using test::MainWindowDriver;
namespace a11y = test::accessible;

// Declared ahead because ViewCase holds a function that takes the fixture, while the fixture is
// parameterized on ViewCase.
class AccessibleTreeTest;

// A node the view must hold: its role and name (and description, when
// given), looked up as the window looks them up; `selected` as its state.
struct Expect {
    QAccessible::Role role;
    // Passed through L() before the lookup, so it may be a dotted key or a Hungarian source text.
    const char* name;
    // Null means the description is not checked, not that it must be empty.
    const char* description = nullptr;
    // Compared for every node, so the default also asserts something: on GamesPage the
    // "Beállítások" tab must not be selected.
    bool selected = false;
};

// One view to read. `bringUp` opens the window and goes to the view, and `expected` lists nodes
// that must be there; other nodes in the tree are no failure. `name` becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct ViewCase {
    const char* name;
    std::function<void(AccessibleTreeTest&)> bringUp;
    std::vector<Expect> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name where it would otherwise
// dump the struct's bytes.
void PrintTo(const ViewCase& each, std::ostream* out) {
    *out << each.name;
}

// Each view runs with its own driver and window, so no case sees a page or sheet that another one
// opened.
class AccessibleTreeTest : public ::testing::TestWithParam<ViewCase> {
public:
    void SetUp() override { test::uiTestApp(); }

    void open() { ASSERT_TRUE(driver.open()); }
    // Uses a real click on the control with the translated text, since this fixture tests how the
    // tree reads, not the accessible actions.
    void clickText(const char* key) {
        QQuickItem* item = driver.control(L(QString::fromUtf8(key)));
        ASSERT_NE(item, nullptr) << "no control " << key;
        driver.click(item);
    }
    QAccessibleInterface* root() { return a11y::windowNode(driver.window()); }

    MainWindowDriver driver;
};

// Checks a view in two ways: the listed nodes one by one, by role and name, then the whole tree
// for anything without a name or label. The second part also covers controls that the list does
// not mention.
TEST_P(AccessibleTreeTest, HoldsItsTextsControlsAndDialogsAndNamesEachOne) {
    GetParam().bringUp(*this);
    // A failed ASSERT inside open() or clickText() leaves only that helper. This check stops the
    // test before it reads a window that never reached its view.
    if (HasFatalFailure())
        return;
    for (const Expect& each : GetParam().expected) {
        const QString name = L(QString::fromUtf8(each.name));
        // Adds the translated name to each failure message, as the loop otherwise gives no hint
        // which entry failed.
        SCOPED_TRACE(name.toStdString());
        QAccessibleInterface* node = a11y::node(root(), each.role, name);
        ASSERT_NE(node, nullptr) << "no node of role 0x" << std::hex << each.role;
        if (each.description) {
            EXPECT_EQ(node->text(QAccessible::Description), L(QString::fromUtf8(each.description)));
        }
        EXPECT_EQ(node->state().selected, each.selected);
    }
    // Both counts must be zero for the whole window, including what lies outside the view under
    // test. The summary is printed on success as well, so the log shows what each view held.
    const a11y::Summary summary = a11y::summarize(root());
    std::cout << GetParam().name << ": ";
    a11y::PrintTo(summary, &std::cout);
    std::cout << "\n";
    EXPECT_EQ(summary.unnamed, 0);
    EXPECT_EQ(summary.unlabelled, 0);
}

using R = QAccessible::Role;

// What every page shows beside it: the sidebar's name.
const Expect kSidebarText{R::Heading, "Haulnet"};

// The page cases begin with the sidebar's heading; the four sheet cases at the end list only what
// belongs to the sheet. A name can appear under several roles, as "Beállítások" does as tab and
// heading, and each role is looked up separately.
const ViewCase kViews[] = {
    {"GamesPage",
     [](AccessibleTreeTest& t) { t.open(); },
     {
         kSidebarText,
         {R::StaticText, "Nem hivatalos közösségi launcher."},
         {R::PageTab, "Játékok", nullptr, true},
         {R::PageTab, "Beállítások"},
         {R::Pane, "Játékok"},
         {R::Heading, "A következő fuvarod."},
         {R::StaticText, "Válassz játékot, és csatlakozz a Haulnet közösségéhez."},
         {R::StaticText, "Indításra kész"},
         {R::Button, "Euro Truck Simulator 2", "Kiválasztva. A Windows-verzió telepítése szükséges",
          true},
         {R::Button, "American Truck Simulator",
          "Nincs kiválasztva. A Windows-verzió telepítése szükséges"},
         {R::Heading, "Haulnet multiplayer"},
         {R::StaticText, "Minden készen áll az induláshoz."},
         {R::Button, "Haulnet indítása"},
         {R::Heading, "activity.title"},
         {R::StaticText, "activity.empty"},
         {R::CheckBox, "activity.history"},
         {R::Button, "CrossOver: rendben", "Részletes rendszerellenőrzés"},
         {R::Heading, "favorites.title"},
         {R::StaticText, "favorites.empty"},
     }},
    {"SettingsPage",
     [](AccessibleTreeTest& t) {
         // The window must be open before a page can be chosen, so open() comes first in each
         // page's case.
         t.open();
         t.driver.showPage(LauncherPage::settings);
     },
     {
         kSidebarText,
         {R::PageTab, "Beállítások", nullptr, true},
         {R::Heading, "Beállítások"},
         {R::Heading, "tools.title"},
         {R::Heading, "profiles.title"},
         {R::StaticText, "profiles.help"},
         {R::ComboBox, "profiles.resolution"},
         {R::StaticText, "1920x1080"},
         {R::CheckBox, "mac.hide"},
         {R::Heading, "transfer.title"},
         {R::Button, "transfer.export"},
         {R::Heading, "Alkalmazás nyelve"},
         {R::ComboBox, "Nyelv"},
         {R::ComboBox, "Játék"},
         {R::ComboBox, "CrossOver-palack"},
         {R::Button, "CrossOver-palack", "Tallózás…"},
         {R::EditableText, "Játék mappája"},
         {R::Button, "Játék mappája", "Tallózás…"},
         {R::Button, "Automatikus játékmappa visszaállítása",
          "Automatikus játékmappa visszaállítása"},
         {R::Heading, "Rendszerellenőrzés"},
         {R::StaticText, "row 1"},
     }},
    {"ConsolePage",
     [](AccessibleTreeTest& t) {
         t.open();
         t.driver.showPage(LauncherPage::console);
     },
     {
         kSidebarText,
         {R::Heading, "Az indítás részletei."},
         {R::CheckBox, "Követés"},
         {R::EditableText, "Indítási napló"},
         {R::StaticText, "Nincs naplóbejegyzés."},
     }},
    {"ServersPage",
     [](AccessibleTreeTest& t) {
         // The driver supplies no servers here, so the page is expected to show its text for an
         // empty list.
         t.open();
         t.driver.showPage(LauncherPage::servers);
     },
     {
         kSidebarText,
         {R::Heading, "servers.title"},
         {R::Button, "servers.refresh"},
         {R::ComboBox, "Játék"},
         {R::StaticText, "servers.empty"},
     }},
    {"UpdatesPage",
     [](AccessibleTreeTest& t) {
         t.open();
         t.driver.showPage(LauncherPage::updates);
     },
     {
         kSidebarText,
         {R::Heading, "center.title"},
         {R::StaticText, "center.idle"},
         {R::Heading, "update.title"},
         {R::StaticText, "update.unconfigured"},
         {R::CheckBox, "update.automatic"},
         {R::ComboBox, "channel.title"},
         {R::StaticText, "channel.stable"},
         {R::Heading, "center.changelog"},
     }},
    {"SetupWizard",
     [](AccessibleTreeTest& t) {
         // The wizard is switched on through the shell's state, not by a click. picture() then
         // runs before the test reads the tree, as in the Diagnostics case.
         t.open();
         t.driver.shell().setShowSetup(true);
         t.driver.picture();
     },
     {
         {R::Dialog, "setup.title"},
         {R::Heading, "setup.welcome"},
         {R::StaticText, "setup.about"},
         {R::ComboBox, "Alkalmazás nyelve"},
         {R::Button, "setup.next"},
     }},
    {"Diagnostics",
     [](AccessibleTreeTest& t) {
         t.open();
         t.driver.shell().setShowDiagnostics(true);
         t.driver.picture();
     },
     {
         {R::Dialog, "diagnostics.title", "diagnostics.privacy"},
         {R::EditableText, "diagnostics.title"},
         {R::Button, "diagnostics.save"},
     }},
    {"FailureReport",
     [](AccessibleTreeTest& t) {
         // The attempt has to be recorded before open(), so that the window has a last report and
         // clickText() finds the control that shows it.
         t.driver.recordFailedAttempt();
         t.open();
         t.clickText("report.last");
     },
     {
         {R::Dialog, "report.last"},
         {R::StaticText, "report.privacy"},
         {R::EditableText, "report.last"},
         {R::CheckBox, "report.consent"},
     }},
    {"ClearConfirmation",
     [](AccessibleTreeTest& t) {
         // Needs a recorded attempt too, since the button clears the activity list. The click only
         // brings up the question; the case never confirms it.
         t.driver.recordFailedAttempt();
         t.open();
         t.clickText("activity.clear");
     },
     {
         {R::AlertMessage, "activity.clear", "activity.clear.help"},
         {R::Heading, "activity.clear"},
         {R::Button, "common.cancel"},
     }},
};

// Runs the test once per entry of kViews. The generator ends each test's name with the view's,
// such as GamesPage, where the default would be the entry's index, so one view can be picked with
// a filter and keeps its name when entries move.
INSTANTIATE_TEST_SUITE_P(EveryView, AccessibleTreeTest, ::testing::ValuesIn(kViews),
                         [](const ::testing::TestParamInfo<ViewCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace hn
