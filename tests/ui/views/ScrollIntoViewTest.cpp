// Where a scrolling view stands to show an item: as little a move as will
// do, never past its ends, and a long item the user reads left alone.
#include "ui/viewmodels/ScrollIntoView.h"

#include "ui/support/UiTestApp.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

namespace hn {
namespace {

// A view 400 high standing at 500 of a range 0..2000; the margin is 20.
constexpr ScrollIntoView::Extent kView{
    .contentY = 500, .height = 400, .minimumY = 0, .maximumY = 2000};

struct PlaceCase {
    const char* name;
    // The item's place in the view's coordinates.
    qreal top;
    qreal bottom;
    qreal contentY;
};

void PrintTo(const PlaceCase& each, std::ostream* out) {
    *out << each.name;
}

class ScrollIntoViewTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ScrollIntoViewTest, StandsWhereTheItemShows) {
    const PlaceCase& each = GetParam();
    EXPECT_DOUBLE_EQ(ScrollIntoView::contentYShowing(kView, each.top, each.bottom), each.contentY);
}

INSTANTIATE_TEST_SUITE_P(
    Places, ScrollIntoViewTest,
    ::testing::Values(PlaceCase{"InViewStays", 100, 140, 500},
                      PlaceCase{"WithinTheMarginMovesByTheRest", 10, 50, 490},
                      PlaceCase{"AboveComesToTheTop", -300, -260, 180},
                      PlaceCase{"BelowComesToTheBottom", 600, 640, 760},
                      PlaceCase{"BeyondTheStartStopsThere", -700, -660, 0},
                      PlaceCase{"BeyondTheEndStopsThere", 1950, 1990, 2000},
                      PlaceCase{"TallerPartlyInViewStays", -200, 900, 500},
                      // Fits with one margin, not with the two it needs.
                      PlaceCase{"LongerThanTheViewLessItsMarginsStays", -100, 270, 500},
                      PlaceCase{"TallerOutOfViewShowsItsTop", 500, 1500, 980},
                      PlaceCase{"TallerAboveShowsItsTop", -1000, -10, 0}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST(ScrollIntoViewRangeTest, AContentShorterThanTheViewStaysAtItsStart) {
    const ScrollIntoView::Extent shortContent{
        .contentY = 0, .height = 400, .minimumY = 0, .maximumY = -100};
    EXPECT_DOUBLE_EQ(ScrollIntoView::contentYShowing(shortContent, 300, 380), 0);
}

// A page asked to show an item before its window has sized it shows the
// item once it has its size.
TEST(ScrollIntoViewSizeTest, AnItemAskedForBeforeTheViewHasItsSizeIsShownOnceItHasIt) {
    test::uiTestApp();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "Flickable { width: 300; height: 0; contentHeight: 2000\n"
                      "  Item { objectName: 'far'; y: 1500; width: 300; height: 40 } }",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    auto* flickable = qobject_cast<QQuickItem*>(object.get());
    auto* far = flickable->findChild<QQuickItem*>(QStringLiteral("far"));
    ASSERT_NE(far, nullptr);

    ScrollIntoView scroll;
    scroll.setFlickable(flickable);
    scroll.show(far);
    EXPECT_EQ(flickable->property("contentY").toReal(), 0);

    flickable->setHeight(400);
    EXPECT_DOUBLE_EQ(flickable->property("contentY").toReal(),
                     1500 + 40 + ScrollIntoView::margin - 400);
}

// A window of QML made from `source` and shown; null when it cannot be made.
std::unique_ptr<QQuickWindow> shownWindow(QQmlEngine& engine, const char* source) {
    QQmlComponent component(&engine);
    component.setData(source, QUrl());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    EXPECT_NE(window, nullptr) << component.errorString().toStdString();
    if (!window)
        return nullptr;
    window->show();
    window->requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return window;
}

template <typename Item = QQuickItem> Item* named(QQuickWindow& window, const char* name) {
    return window.findChild<Item*>(QString::fromLatin1(name));
}

// Focus given back to the item it left (a sheet closed, also by a key, the window active again)
// leaves the view where the user scrolled it; Tab or Shift+Tab to that same item shows it again.
TEST(ScrollIntoViewFocusTest, TabbingBackToTheLastItemShowsItAndFocusGivenBackDoesNot) {
    test::uiTestApp();
    const qreal shown = 1500 + 40 + ScrollIntoView::margin - 200;
    const struct {
        const char* name;
        std::optional<Qt::Key> key; // none: the focus is given back
        qreal contentY;
    } cases[] = {
        {"Tab", Qt::Key_Tab, shown},
        {"Shift+Tab", Qt::Key_Backtab, shown},
        {"given back", std::nullopt, 0},
        {"given back as Escape closes what held it", Qt::Key_Escape, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QQmlEngine engine;
        const auto window = shownWindow(
            engine, "import QtQuick\n"
                    "Window { width: 300; height: 300\n"
                    "  Column { anchors.fill: parent\n"
                    "    Item { objectName: 'outside'; width: 300; height: 40; "
                    "activeFocusOnTab: true;\n"
                    "      Keys.onEscapePressed: far.forceActiveFocus() }\n"
                    "    Flickable { objectName: 'view'; width: 300; height: 200; "
                    "contentHeight: 2000\n"
                    "      Item { id: far; objectName: 'far'; y: 1500; width: 300; height: 40; "
                    "activeFocusOnTab: true } } } }");
        ASSERT_NE(window, nullptr);
        auto* view = named(*window, "view");
        auto* far = named(*window, "far");
        auto* outside = named(*window, "outside");
        ASSERT_TRUE(view && far && outside);
        ScrollIntoView scroll;
        scroll.setFlickable(view);

        far->forceActiveFocus();
        ASSERT_DOUBLE_EQ(view->property("contentY").toReal(), shown);
        view->setProperty("contentY", 0); // the user scrolls back up
        outside->forceActiveFocus();
        if (c.key)
            QTest::keyClick(window.get(), *c.key,
                            *c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        else
            far->forceActiveFocus();
        ASSERT_TRUE(far->hasActiveFocus());
        EXPECT_DOUBLE_EQ(view->property("contentY").toReal(), c.contentY);
    }
}

// A message that comes up above the view, in the same layout, as an item is asked for: the
// item is shown within the height the layout gives the view, not the one it had before.
TEST(ScrollIntoViewLayoutTest, AnItemIsShownWithinTheHeightTheLayoutIsAboutToGiveTheView) {
    test::uiTestApp();
    QQmlEngine engine;
    const auto window = shownWindow(
        engine, "import QtQuick\nimport QtQuick.Layouts\n"
                "Window { width: 300; height: 600\n"
                "  ColumnLayout { objectName: 'layout'; anchors.fill: parent; spacing: 0\n"
                "    Rectangle { objectName: 'message'; visible: false; Layout.fillWidth: true; "
                "Layout.preferredHeight: 200 }\n"
                "    Flickable { objectName: 'view'; Layout.fillWidth: true; "
                "Layout.fillHeight: true; contentHeight: 2000\n"
                "      Item { objectName: 'far'; y: 1000; width: 300; height: 40 } } } }");
    ASSERT_NE(window, nullptr);
    auto* layout = named(*window, "layout");
    auto* message = named(*window, "message");
    auto* view = named(*window, "view");
    auto* far = named(*window, "far");
    ASSERT_TRUE(layout && message && view && far);
    layout->ensurePolished();
    ASSERT_EQ(view->height(), 600);
    ScrollIntoView scroll;
    scroll.setFlickable(view);

    message->setVisible(true);
    scroll.show(far);
    layout->ensurePolished();
    ASSERT_EQ(view->height(), 400);
    EXPECT_DOUBLE_EQ(view->property("contentY").toReal(), 1000 + 40 + ScrollIntoView::margin - 400);
}

} // namespace
} // namespace hn
