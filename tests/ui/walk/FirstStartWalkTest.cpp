// A new user's first start, over the real launcher model on a machine of its
// own, driven through the window as a user drives it.
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/walk/RealLauncherWindow.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

class FirstStartWalkTest : public testing::Test {
protected:
    void SetUp() override { test::uiTestApp(); }
};

TEST_F(FirstStartWalkTest, AnEmptyHomeOpensTheSetupFirst) {
    test::RealLauncherWindow launcher;
    ASSERT_TRUE(launcher.open());
    EXPECT_TRUE(launcher.app->window()->showSetup());
    EXPECT_TRUE(launcher.model->setupActive());
    EXPECT_FALSE(launcher.app->window()->showMicrophoneIntro());
    EXPECT_FALSE(launcher.model->isReady()) << "no bottle is chosen yet";
}

} // namespace
} // namespace hn
