// The whole window over the real launcher model: a click on the games page's
// launch button runs a real launch to its end (the real script in a real
// pseudo-terminal, the test build of haulnet-cli against the local HTTPS
// server, a fake wine that "starts" the game), and the console page then
// shows what the launch printed.
#include "e2e/support/LaunchWindowApp.h"
#include "e2e/support/WholeProgramTest.h"
#include "engine/model/LauncherModel.h"
#include "engine/session/SessionActivity.h"
#include "ui/support/UiTestApp.h"
#include "ui/support/WindowDriver.h"
#include "ui/viewmodels/ContentViewModel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace hn {
namespace {

class LaunchWindowTest : public test::WholeProgramTest {
protected:
    void SetUp() override {
        test::uiTestApp();
        defaults = std::make_shared<MemoryUserDefaults>(
            QVariantMap{{QStringLiteral("setupCompletedVersion"), 1},
                        {QStringLiteral("hideOnGameLaunch"), true}});
        setUpWholeProgram({{"haulnet.scs", "the multiplayer mod\n"}});
        scriptWine(loadingGame);
    }

    // Steam shows as running; the game loads, prints, and closes once the
    // launcher has hidden the window for it.
    static constexpr const char* loadingGame = R"(
mkdir -p "$GAME_LOG_DIR"
printf 'Map loaded\n' > "$GAME_LOG_DIR/game.log.txt"
printf 'the window launched me\n'
i=0; while [ ! -e "$SEEN" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done
)";
};

TEST_F(LaunchWindowTest, ClickOnLaunchRunsTheLaunchAndTheConsoleShowsIt) {
    test::LaunchWindowApp launcher(wholeProgramSetup());
    LauncherModel& model = launcher.model();
    QQuickWindow* window = launcher.show();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(model.isReady()) << model.statusText().toStdString();

    QQuickItem* button = test::firstItem(window->contentItem(), [](QQuickItem* item) {
        return item->objectName() == QLatin1String("launchButton");
    });
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    const QPoint centre =
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(model.isRunning()) << "the click started no launch";
    EXPECT_FALSE(button->isEnabled()) << "a running launch holds the button";

    ASSERT_TRUE(test::spinUntil([&] { return !model.isRunning() && !model.activity().current(); },
                                std::chrono::seconds(60)))
        << model.logText().toStdString();
    ASSERT_TRUE(model.activity().latest());
    EXPECT_EQ(model.activity().latest()->stage, LaunchStage::finished)
        << model.logText().toStdString();
    EXPECT_TRUE(button->isEnabled());

    launcher.app().window()->setPage(LauncherPage::console);
    QCoreApplication::processEvents();
    QQuickItem* console = test::firstItem(window->contentItem(), [](QQuickItem* item) {
        return item->isVisible() && item->inherits("QQuickTextEdit");
    });
    ASSERT_NE(console, nullptr);
    const QString shown = console->property("text").toString();
    EXPECT_TRUE(shown.contains(QStringLiteral("the window launched me\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Starting game\n"))) << shown.toStdString();
}

} // namespace
} // namespace hn
