#include "GamesFixture.h"
#include "ui/viewmodels/PressGuard.h"

#include <QSignalSpy>

namespace hn {
namespace {

using test::GamesFixture;
using namespace std::chrono_literals;

class PressRulesTest : public GamesFixture {
protected:
    GamesPageModel& page() { return *views().page(); }

    void setRunning(bool running) {
        ScriptedShellModel::State next = shell.state;
        next.running = running;
        shell.apply(next);
    }
    int calls(const char* name) const { return int(shell.calls.count(QString::fromLatin1(name))); }
};

// A stop button comes up where the pointer may still be clicking (the second
// click of a double click on the control it replaced): for half a second
// after a launch starts, a press on either stop button does nothing.
TEST_F(PressRulesTest, StopIgnoresPressesForHalfASecondAfterItAppears) {
    struct Case {
        const char* where;
        std::function<void(GamesPageModel&, ContentViewModel&)> press;
    };
    const Case places[] = {
        {"games page", [](GamesPageModel& page, ContentViewModel&) { page.stop(); }},
        {"console page", [](GamesPageModel&, ContentViewModel& window) { window.stopBottle(); }},
    };
    const struct {
        std::chrono::milliseconds after;
        bool stops;
    } moments[] = {{0ms, false}, {499ms, false}, {500ms, true}, {3s, true}};
    for (const Case& place : places) {
        for (const auto& moment : moments) {
            SCOPED_TRACE(testing::Message() << place.where << " after " << moment.after.count());
            window();
            setRunning(false);
            now += 1min;
            setRunning(true);
            shell.calls.clear();
            now += moment.after;
            place.press(page(), window());
            EXPECT_EQ(calls("stopBottle"), moment.stops ? 1 : 0);
        }
    }
}

// Each new launch brings the stop buttons up anew, and with them the quiet
// half second; a change that leaves the launch running does not.
TEST_F(PressRulesTest, StopQuietTimeStartsWithEachLaunchOnly) {
    window();
    setRunning(true);
    now += 1s;
    shell.apply(shell.state); // the status text moves on, the launch runs
    page().stop();
    EXPECT_EQ(calls("stopBottle"), 1);

    setRunning(false);
    setRunning(true);
    page().stop();
    EXPECT_EQ(calls("stopBottle"), 1) << "a new launch holds its stop button again";
}

// Steam under Wine takes seconds to come up and the model starts another
// Wine for every request: while an opening is under way, Open Steam does
// nothing and looks held, on the games page and in the version prompt.
TEST_F(PressRulesTest, OpenSteamDoesNothingWhileAnOpeningIsUnderWay) {
    QSignalSpy pageChanges(&page(), &GamesPageModel::changed);
    page().openSteam();
    EXPECT_EQ(calls("openSteam"), 1);
    EXPECT_TRUE(window().steamOpening());
    EXPECT_FALSE(page().installEnabled());
    EXPECT_EQ(pageChanges.count(), 1);

    for (int press = 0; press < 44; ++press)
        page().openSteam();
    views().prompt()->openSteam();
    window().openSteam();
    EXPECT_EQ(calls("openSteam"), 1);
    EXPECT_EQ(calls("cancelCompatibilityLaunch(true)"), 1)
        << "the prompt still gives up the parked launch";

    // Its time up, the next report of the model shows the button free again.
    now += ContentViewModel::steamOpeningTime - 1ms;
    shell.apply(shell.state);
    EXPECT_FALSE(page().installEnabled());
    now += 1ms;
    shell.apply(shell.state);
    EXPECT_FALSE(window().steamOpening());
    EXPECT_TRUE(page().installEnabled());
    page().openSteam();
    EXPECT_EQ(calls("openSteam"), 2);
}

TEST(PressGuardTest, HoldsFromAppearingOrForASpanAndNeverShortens) {
    auto now = std::chrono::steady_clock::time_point{};
    PressGuard guard([&] { return now; });
    EXPECT_FALSE(guard.held()) << "a fresh guard holds nothing";
    guard.setShown(true);
    EXPECT_TRUE(guard.held());
    EXPECT_EQ(guard.remaining(), PressGuard::afterAppearing);
    now += PressGuard::afterAppearing;
    EXPECT_FALSE(guard.held());
    guard.setShown(true); // still shown: no new hold
    EXPECT_FALSE(guard.held());

    guard.holdFor(10s);
    guard.holdFor(1s);
    now += 9s;
    EXPECT_TRUE(guard.held()) << "a shorter hold does not end a longer one";
    EXPECT_EQ(guard.remaining(), 1s);
    now += 1s;
    EXPECT_FALSE(guard.held());
    EXPECT_EQ(guard.remaining(), 0ms);
}

} // namespace
} // namespace hn
