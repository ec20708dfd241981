#include "platform/gui/TrayAppShell.h"

#include "ui/support/UiTestApp.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace hn {
namespace {

TEST(TrayAppShell, TheMenuEndsWithTheQuitItemInTheLanguageOfTheMoment) {
    test::uiTestApp();
    QString quitTitle = QStringLiteral("Quit");
    TrayAppShell shell(QString(), QStringLiteral("tip"), [&quitTitle] { return quitTitle; });
    QList<int> chosen;
    const auto build = [] {
        return QList<ShellMenuItem>{{QStringLiteral("one"), true}, {QStringLiteral("two"), false}};
    };
    shell.setMenu(build, [&chosen](int index) { chosen << index; });
    QList<QAction*> actions = shell.menu().actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("one"));
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Quit"));
    EXPECT_TRUE(actions[3]->isEnabled());
    actions[0]->trigger();
    EXPECT_EQ(chosen, QList<int>{0});

    quitTitle = QStringLiteral("Beenden");
    shell.setMenu(build, [](int) {});
    actions = shell.menu().actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Beenden"));
}

} // namespace
} // namespace hn
