#include "ui/viewmodels/SheetStack.h"

#include "ui/support/UiTestApp.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace hn {
namespace {

// Three sheets come up one over another, and the middle one goes: each shown
// sheet is drawn at its level above the window's content, the front one
// highest, and a sheet that is not shown has no level and lies at the base.
TEST(SheetStack, EachShownSheetHasItsLevelAndTheOneThatWentLiesAtTheBase) {
    test::uiTestApp();
    QQuickItem back, middle, front, never;
    SheetStack stack;
    stack.raise(&back);
    stack.raise(&middle);
    stack.raise(&front);

    EXPECT_EQ(stack.front(), &front);
    EXPECT_EQ(stack.level(&back), 1);
    EXPECT_EQ(stack.level(&middle), 2);
    EXPECT_EQ(stack.level(&front), 3);
    EXPECT_EQ(stack.level(&never), 0);
    EXPECT_EQ(back.z(), SheetStack::baseZ + 1);
    EXPECT_EQ(front.z(), SheetStack::baseZ + 3);

    stack.remove(&middle);
    EXPECT_EQ(stack.level(&middle), 0);
    EXPECT_EQ(middle.z(), SheetStack::baseZ);
    EXPECT_EQ(stack.level(&front), 2);
    EXPECT_EQ(front.z(), SheetStack::baseZ + 2);

    // The back sheet raised again comes in front of the one that covered it.
    stack.raise(&back);
    EXPECT_EQ(stack.front(), &back);
    EXPECT_EQ(stack.level(&front), 1);
    EXPECT_EQ(stack.level(&back), 2);
}

// Raising the sheet in front, or none, changes nothing, so nothing is drawn again.
TEST(SheetStack, RaisingTheFrontSheetOrNoneChangesNothing) {
    test::uiTestApp();
    QQuickItem back, front;
    SheetStack stack;
    stack.raise(&back);
    stack.raise(&front);
    QSignalSpy changes(&stack, &SheetStack::changed);
    stack.raise(&front);
    stack.raise(nullptr);
    stack.remove(nullptr);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(stack.shown(), (QList<QQuickItem*>{&back, &front}));
}

// A sheet destroyed while shown (its window went) leaves the stack.
TEST(SheetStack, ASheetDestroyedWhileShownLeavesTheStack) {
    test::uiTestApp();
    QQuickItem back;
    SheetStack stack;
    stack.raise(&back);
    {
        QQuickItem gone;
        stack.raise(&gone);
        EXPECT_EQ(stack.front(), &gone);
    }
    EXPECT_EQ(stack.front(), &back);
    EXPECT_EQ(stack.shown().size(), 1);
    EXPECT_EQ(stack.level(&back), 1);
}

} // namespace
} // namespace hn
