// "Check now" on the update page, with a bottle whose Wine is not running yet: the updater
// asks the bottle whether the game runs, and a first winedbg in a cold bottle takes seconds.
#include "support/QtEventLoop.h"
#include "ui/support/ColdBottleUpdateWindow.h"

#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

namespace hn {
namespace {

class UpdateCheckWindowTest : public ::testing::Test, protected test::ColdBottleUpdateWindow {
protected:
    void SetUp() override { ASSERT_TRUE(open()); }
};

TEST_F(UpdateCheckWindowTest, CheckNowWithAColdBottleShowsTheCheckWhileTheWindowAnswersThenItsEnd) {
    QQuickItem* checkNow = driver.named(QStringLiteral("checkNow"));
    ASSERT_NE(checkNow, nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return checkNow->isEnabled(); }));
    driver.click(checkNow);

    // winedbg is still at work, and the window goes on: its timers fire, and it shows that
    // the check runs.
    ASSERT_TRUE(test::spinUntil([this] { return wine->invocationCount() == 1; }));
    bool ticked = false;
    QTimer::singleShot(10, [&ticked] { ticked = true; });
    ASSERT_TRUE(test::spinUntil([&] { return ticked; }));
    EXPECT_EQ(phase().toStdString(), "Checking for updates…");
    EXPECT_NE(driver.named(QStringLiteral("updateSpinner")), nullptr);
    EXPECT_EQ(server.requestCount("/appcast.xml"), 0u);

    // winedbg answers: the check goes on to the feed, which has nothing newer.
    std::ofstream(release()) << "go";
    ASSERT_TRUE(test::spinUntil([this] {
        return phase() == QStringLiteral("Update check finished");
    })) << phase().toStdString();
    EXPECT_EQ(server.requestCount("/appcast.xml"), 1u);
    EXPECT_EQ(driver.named(QStringLiteral("updateSpinner")), nullptr);
}

// A check that could not be made says so on the page, and why, as the updater's window says
// it; "The update did not finish" is for an update that was found and failed.
TEST_F(UpdateCheckWindowTest, ACheckThatCouldNotReadTheFeedSaysSoAndWhyOnThePage) {
    const struct {
        const char* what;
        testkit::Response feed;
        const char* why;
    } cases[] = {
        {"no feed at its address", testkit::Response::text("gone", 404),
         "the update server could not be reached"},
        {"no feed in what came", testkit::Response::text("<html>maintenance</html>"),
         "cannot be read"},
    };
    std::ofstream(release()) << "go";
    QQuickItem* checkNow = driver.named(QStringLiteral("checkNow"));
    ASSERT_NE(checkNow, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.serve("/appcast.xml", c.feed);
        ASSERT_TRUE(test::spinUntil([&] { return checkNow->isEnabled(); }));
        driver.click(checkNow);
        ASSERT_TRUE(test::spinUntil([&] { return phase().contains(QLatin1String(c.why)); }))
            << phase().toStdString();
        EXPECT_TRUE(phase().startsWith(QStringLiteral("Could not check for updates")));
        EXPECT_FALSE(phase().contains(QStringLiteral("did not finish")));
    }
}

} // namespace
} // namespace hn
