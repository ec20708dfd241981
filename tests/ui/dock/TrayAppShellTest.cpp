/*
 * Checks the menu that the tray shell builds from a caller's items plus its own closing entries.
 * The caller hands over a function that builds the items and a handler for the chosen index; the
 * shell appends a separator, the window entry and the quit entry. The tests read the resulting
 * QMenu and trigger its actions in place of a user's click.
 */
#include "platform/gui/TrayAppShell.h"

#include "ui/support/UiTestApp.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace hn {
namespace {

// Separators have no text worth comparing, so they appear as "--" and their position can be
// checked with the titles.
QStringList titles(const QMenu& menu) {
    QStringList shown;
    for (const QAction* action : menu.actions())
        shown << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return shown;
}

TEST(TrayAppShell, TheMenuEndsWithShowWindowAndQuitInTheLanguageOfTheMoment) {
    test::uiTestApp();
    QString showTitle = QStringLiteral("Show Window");
    QString quitTitle = QStringLiteral("Quit");
    TrayAppShell shell(QString(), QStringLiteral("tip"),
                       {.showWindow = [&showTitle] { return showTitle; },
                        .quit = [&quitTitle] { return quitTitle; }});
    QList<int> chosen;
    const auto build = [] {
        return QList<ShellMenuItem>{{QStringLiteral("one"), true}, {QStringLiteral("two"), false}};
    };
    shell.setMenu(build, [&chosen](int index) { chosen << index; });
    // Positions 0 and 1 are the caller's items, 2 is the separator, 3 and 4 are the shell's own
    // entries.
    QList<QAction*> actions = shell.menu().actions();
    EXPECT_EQ(titles(shell.menu()), (QStringList{"one", "two", "--", "Show Window", "Quit"}));
    ASSERT_EQ(actions.size(), 5);
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_TRUE(actions[3]->isEnabled());
    EXPECT_TRUE(actions[4]->isEnabled());
    actions[0]->trigger();
    EXPECT_EQ(chosen, QList<int>{0});

    showTitle = QStringLiteral("Fenster anzeigen");
    quitTitle = QStringLiteral("Beenden");
    // Setting the menu again must replace the old entries, not add to them: the list has five
    // again, with the new titles.
    shell.setMenu(build, [](int) {});
    EXPECT_EQ(titles(shell.menu()),
              (QStringList{"one", "two", "--", "Fenster anzeigen", "Beenden"}));
}

// The item stands for a click on the dock icon: the reopen answer brings the window back.
TEST(TrayAppShell, ShowWindowAsksForTheWindowAsAClickOnTheDockIconDoes) {
    test::uiTestApp();
    TrayAppShell shell(QString(), QStringLiteral("tip"),
                       {.showWindow = [] { return QStringLiteral("Show Window"); },
                        .quit = [] { return QStringLiteral("Quit"); }});
    int reopened = 0;
    shell.setReopenHandler([&reopened] { ++reopened; });
    // With no items from the caller the separator comes first, which puts the window entry at
    // position 1.
    shell.setMenu([] { return QList<ShellMenuItem>{}; }, [](int) {});
    const QList<QAction*> actions = shell.menu().actions();
    ASSERT_EQ(titles(shell.menu()), (QStringList{"--", "Show Window", "Quit"}));
    actions[1]->trigger();
    EXPECT_EQ(reopened, 1);
}

} // namespace
} // namespace hn
