#include "ui/app/WindowFrame.h"

#include "platform/core/MemoryUserDefaults.h"
#include "ui/support/UiTestApp.h"

#include <QWindow>
#include <gtest/gtest.h>
#include <optional>

namespace hn {
namespace {

const QSize kMinimum(1046, 760);

TEST(WindowFrame, ASavedFrameIsFittedIntoItsScreenAndNeverBelowTheMinimumThatFitsIt) {
    struct Case {
        const char* name;
        QRect saved;
        QRect screen;
        QRect shown;
    };
    const QRect wide(0, 0, 2560, 1440);
    const Case cases[] = {
        {"fits: as it was left", {200, 100, 1300, 900}, wide, {200, 100, 1300, 900}},
        {"larger than the screen", {-50, -50, 3000, 1600}, wide, {0, 0, 2560, 1440}},
        {"past the right and bottom edges", {2000, 1000, 1200, 800}, wide, {1360, 640, 1200, 800}},
        {"past the left and top edges", {-300, -200, 1200, 800}, wide, {0, 0, 1200, 800}},
        {"smaller than the minimum", {100, 100, 400, 300}, wide, {100, 100, 1046, 760}},
        {"a screen smaller than the minimum: the minimum gives way",
         {100, 100, 1200, 900},
         {0, 0, 800, 600},
         {0, 0, 800, 600}},
        {"a screen lower than the minimum",
         {100, 100, 1120, 820},
         {0, 0, 1600, 500},
         {100, 0, 1120, 500}},
        {"a second screen, right of the first",
         {2000, 100, 1200, 800},
         {1920, 0, 1920, 1080},
         {2000, 100, 1200, 800}},
        {"left on the first, kept on the second",
         {100, 100, 1200, 800},
         {1920, 0, 1920, 1080},
         {1920, 100, 1200, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowFrame::fitted(c.saved, c.screen, kMinimum), c.shown);
    }
}

TEST(WindowFrame, AFrameGoesIntoTheAvailableAreaOfItsScreenOrNowhere) {
    struct Case {
        const char* name;
        QRect saved;
        std::optional<QRect> shown;
    };
    // A panel along the top and a dock along the left take part of the left screen.
    const QList<WindowFrame::Screen> screens = {
        {{0, 0, 1920, 1080}, {60, 32, 1860, 1048}},
        {{1920, 0, 2560, 1440}, {1920, 0, 2560, 1440}},
    };
    const Case cases[] = {
        {"under the panel and the dock", {0, 0, 1200, 1080}, QRect(60, 32, 1200, 1048)},
        {"centre on the second screen", {1800, 100, 1200, 800}, QRect(1920, 100, 1200, 800)},
        {"centre below the screens, its top on the first",
         {100, 700, 1200, 800},
         QRect(100, 280, 1200, 800)},
        {"one pixel of its corner on the first, its centre on none",
         {-1199, -799, 1200, 800},
         QRect(60, 32, 1200, 800)},
        {"on a screen since unplugged", {-3000, 0, 1200, 800}, std::nullopt},
        {"far below every screen", {100, 50000, 1200, 800}, std::nullopt},
        {"the largest frame a coordinate holds",
         {2147483647 - 1200, 2147483647 - 800, 1200, 800},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowFrame::placed(c.saved, screens, kMinimum), c.shown);
    }
    EXPECT_EQ(WindowFrame::placed({0, 0, 1200, 800}, {}, kMinimum), std::nullopt);
}

// A 200 % desktop of 1600 x 1000 pixels has 800 x 500 points, less its panel: the window
// opens within that, first start or later, and its minimum gives way to it.
TEST(WindowFrame, AWindowNeverOpensLargerThanTheAvailableAreaOfItsScreen) {
    test::uiTestApp();
    const WindowFrame::Screen small{{0, 0, 800, 500}, {0, 27, 800, 473}};
    const struct {
        const char* name;
        std::optional<QRect> stored;
    } cases[] = {
        {"the first start", std::nullopt},
        {"a frame left on a larger desktop", QRect(40, 30, 1300, 900)},
        {"a frame off every screen", QRect(-5000, 0, 1200, 800)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryUserDefaults defaults;
        if (c.stored)
            defaults.setValue(WindowFrame::defaultsKey, WindowFrame::format(*c.stored));
        QWindow window;
        window.setMinimumSize(kMinimum);
        window.resize(1120, 820);
        WindowFrame::restore(window, defaults, {small}, small);
        EXPECT_TRUE(small.available.contains(window.geometry()))
            << WindowFrame::format(window.geometry()).toStdString();
        EXPECT_EQ(window.minimumSize(), QSize(800, 473));
    }

    // Where the default size fits, the window keeps it and its minimum.
    const WindowFrame::Screen wide{{0, 0, 1920, 1080}, {0, 0, 1920, 1050}};
    MemoryUserDefaults nothing;
    QWindow window;
    window.setMinimumSize(kMinimum);
    window.resize(1120, 820);
    WindowFrame::restore(window, nothing, {wide}, wide);
    EXPECT_EQ(window.size(), QSize(1120, 820));
    EXPECT_EQ(window.minimumSize(), kMinimum);
}

// With nothing stored, a window that fits its screen's available area keeps the place it has,
// also when one side fits exactly; one side too long is enough for the window to be fitted.
TEST(WindowFrame, AWindowWithNothingStoredIsFittedOnlyWhereASideIsTooLong) {
    test::uiTestApp();
    const struct {
        const char* name;
        QRect available;
        QRect before;
        QRect after;
    } cases[] = {
        {"as wide as the screen", {0, 0, 1120, 1050}, {0, 100, 1120, 820}, {0, 100, 1120, 820}},
        {"as high as the screen", {0, 0, 1920, 820}, {300, 0, 1120, 820}, {300, 0, 1120, 820}},
        {"too wide only", {0, 0, 1000, 1050}, {0, 100, 1120, 820}, {0, 0, 1000, 820}},
        {"too high only", {0, 0, 1920, 700}, {300, 0, 1120, 820}, {0, 0, 1120, 700}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowFrame::Screen screen{c.available, c.available};
        MemoryUserDefaults nothing;
        QWindow window;
        window.setMinimumSize(kMinimum);
        window.setGeometry(c.before);
        WindowFrame::restore(window, nothing, {screen}, screen);
        EXPECT_EQ(window.geometry(), c.after)
            << WindowFrame::format(window.geometry()).toStdString();
    }
}

TEST(WindowFrame, OnlyFourWholeNumbersWithASizeAreAFrame) {
    EXPECT_EQ(WindowFrame::parse(QStringLiteral("10 -20 1200 900")), QRect(10, -20, 1200, 900));
    EXPECT_EQ(WindowFrame::parse(WindowFrame::format({-5, 7, 1100, 800})), QRect(-5, 7, 1100, 800));
    for (const char* text :
         {"", "1 2 3", "1 2 3 4 5", "a b c d", "1 2 0 5", "1 2 3 -4", "1.5 2 3 4",
          // Ends past the largest coordinate.
          "2147483647 2147483647 2147483647 2147483647", "2 0 2147483647 800",
          "0 2147483000 1200 800",
          // QRect computes x + width: one past the largest int overflows it.
          "2147483646 0 2 10", "0 2147483638 10 10"})
        EXPECT_EQ(WindowFrame::parse(QString::fromLatin1(text)), std::nullopt) << text;
    // Ending exactly on the largest int.
    EXPECT_EQ(WindowFrame::parse(QStringLiteral("2147483646 0 1 10")), QRect(2147483646, 0, 1, 10));
    EXPECT_EQ(WindowFrame::parse(QStringLiteral("0 2147483637 10 10")),
              QRect(0, 2147483637, 10, 10));
}

// The screen that holds the frame's centre is its screen, though another one overlaps more of
// it, before or after it in the list: a small screen beside a large one.
TEST(WindowFrame, TheScreenOfTheCentreWinsOverOneThatOverlapsMore) {
    const WindowFrame::Screen large{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}};
    const WindowFrame::Screen small{{1920, 0, 500, 600}, {1920, 0, 500, 600}};
    const QList<WindowFrame::Screen> screens = {large, small};
    const QSize minimum(400, 300);
    const QRect saved(1300, 0, 1800, 400); // its centre (2200, 200) lies on the small screen
    const auto area = [&saved](const QRect& screen) {
        const QRect common = screen.intersected(saved);
        return common.width() * common.height();
    };
    ASSERT_GT(area(screens[0].geometry), area(screens[1].geometry));
    EXPECT_EQ(WindowFrame::placed(saved, screens, minimum), QRect(1920, 0, 500, 400));
    EXPECT_EQ(WindowFrame::placed(saved, {small, large}, minimum), QRect(1920, 0, 500, 400));
}

} // namespace
} // namespace hn
