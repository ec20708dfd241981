/*
 * Builds the whole launcher application over fakes and checks how the update driver is wired into
 * it. The factory counts the updaters made and started, and a counter in the host function counts
 * the engine attachments. Showing the main window has to raise each to one, and a second
 * appearance must leave the updater counts there. The last part follows the backups folder from
 * the driver to the application's workspace.
 */
#include "engine/session/SessionActivity.h"
#include "kit/TemporaryDirectory.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/fakes/FakeAppShell.h"
#include "platform/fakes/FakeMicrophoneAccess.h"
#include "platform/fakes/FakePanels.h"
#include "platform/fakes/FakeUpdater.h"
#include "platform/fakes/FakeWorkspace.h"
#include "services/updates/UpdateConfiguration.h"
#include "ui/app/LauncherApp.h"
#include "ui/app/NotificationCenter.h"
#include "ui/fixtures/settings/ScriptedSettingsModel.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/fixtures/games/ScriptedGamesModel.h"
#include "ui/fixtures/updates/ScriptedUpdateHost.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/games/GamesViews.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

// The application holds one update driver, which attaches to the engine
// when the window's content first appears and starts the updater once.
TEST(UpdateWiringTest, TheDriverAttachesWhenTheWindowFirstAppearsAndStartsTheUpdaterOnce) {
    test::uiTestApp();
    ScriptedShellModel model;
    MemoryUserDefaults defaults{{{QStringLiteral("setupCompletedVersion"), 1}}};
    FakeAppShell shell;
    NotificationCenter center;
    ScriptedGamesModel games;
    FakeMicrophoneAccess microphone{MicrophoneAuthorization::authorized};
    FakeWorkspace workspace;
    SessionActivity activity{defaults, {}};
    FakePanels panels;
    FakeUpdaterFactory factory;
    testkit::TemporaryDirectory backups{"hn-update-wiring"};
    auto engine = std::make_shared<ScriptedEngineState>();
    // Counts the calls of the host function below, one for each attachment to the engine.
    int hosts = 0;

    AppUpdates::Options updates;
    updates.info = QVariantMap{
        {UpdateConfiguration::feedUrlKey, QStringLiteral("https://127.0.0.1/feed.xml")},
        {UpdateConfiguration::publicKeyKey, QString::fromLatin1(QByteArray(32, 'k').toBase64())}};
    // The factory stays with the test, so the updaters it makes can be inspected from outside the
    // application.
    updates.controllers = factory.function();
    updates.backupRoot = QString::fromStdString(backups.path().string());
    // The fakes are declared before the application and so are destroyed after it, which keeps
    // what it was given alive for as long as it runs.
    LauncherApp app({
        .model = model,
        .shell = shell,
        .defaults = defaults,
        .microphone = GamesViews::statusReader(microphone),
        .center = center,
        .games = games,
        .microphoneAccess = microphone,
        .workspace = workspace,
        .activity = activity,
        .panels = panels,
        .settings = ScriptedSettingsModel::factory(),
        .diagnosticsInputs = {},
        .updates = updates,
        .updateHost =
            [&] {
                ++hosts;
                return std::make_unique<ScriptedUpdateHost>(engine);
            },
    });
    EXPECT_TRUE(factory.made.empty()); // nothing starts before the window
    ASSERT_TRUE(app.showMainWindow());
    // Asserted and not just expected, because last() is dereferenced next.
    ASSERT_EQ(factory.made.size(), 1u);
    EXPECT_EQ(factory.last()->starts, 1);
    EXPECT_EQ(hosts, 1);
    EXPECT_TRUE(app.updates().configured());

    // The window appears again: the attached driver keeps its engine and updater.
    app.window()->handleAppear();
    // A second attachment would show up here as two updaters made, or as two starts of the same
    // one below.
    EXPECT_EQ(factory.made.size(), 1u);
    EXPECT_EQ(factory.last()->starts, 1);

    // The application's workspace opens the backups folder.
    app.updates().openBackups();
    // The options set no folder opener of their own, so the request can reach this workspace only
    // through the application's wiring.
    ASSERT_EQ(workspace.opened.size(), 1);
    // The workspace receives a URL, so it is turned back into a local path before the comparison.
    EXPECT_EQ(workspace.opened[0].toLocalFile(), *updates.backupRoot);
}

} // namespace
} // namespace hn
