// Where a scrolling view stands to show an item: as little a move as will
// do, never past its ends, and a long item the user reads left alone.
#include "ui/viewmodels/ScrollIntoView.h"

#include "ui/support/UiTestApp.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <gtest/gtest.h>
#include <memory>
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

} // namespace
} // namespace hn
