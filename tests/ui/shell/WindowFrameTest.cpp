#include "ui/app/WindowFrame.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

const QSize kMinimum(1046, 760);

TEST(WindowFrame, ASavedFrameIsFittedIntoItsScreenAndNeverBelowTheMinimum) {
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
        {"a screen smaller than the minimum",
         {100, 100, 1200, 900},
         {0, 0, 800, 600},
         {0, 0, 1046, 760}},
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

TEST(WindowFrame, OnlyFourWholeNumbersWithASizeAreAFrame) {
    EXPECT_EQ(WindowFrame::parse(QStringLiteral("10 -20 1200 900")), QRect(10, -20, 1200, 900));
    EXPECT_EQ(WindowFrame::parse(WindowFrame::format({-5, 7, 1100, 800})), QRect(-5, 7, 1100, 800));
    for (const char* text :
         {"", "1 2 3", "1 2 3 4 5", "a b c d", "1 2 0 5", "1 2 3 -4", "1.5 2 3 4"})
        EXPECT_EQ(WindowFrame::parse(QString::fromLatin1(text)), std::nullopt) << text;
}

} // namespace
} // namespace hn
