/*
 * Runs the launcher's own updater controller under the update driver while the scripted engine
 * reports a running launch, and checks what the user gets to see when a check is refused. A check
 * the user starts opens a window with the reason; a scheduled one stays silent. The window is
 * created inside the updater, so the tests find it among the application's top-level widgets. The
 * language comes from the standard user defaults, which all tests of the process share, so the
 * fixture sets it and puts it back to English.
 */
#include "engine/l10n/AppLanguage.h"
#include "engine/l10n/L10n.h"
#include "kit/BuildPaths.h"
#include "kit/TemporaryDirectory.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/gui/UpdaterWindow.h"
#include "platform/update/StandardUpdater.h"
#include "services/updates/AppUpdates.h"
#include "services/updates/UpdateConfiguration.h"
#include "support/QtEventLoop.h"
#include "ui/app/LauncherUpdater.h"
#include "ui/fixtures/updates/ScriptedUpdateHost.h"
#include "ui/support/UiTestApp.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace hn {
namespace {

// The updater's window as the user sees it, or nothing while none is shown.
UpdaterWindow* shownUpdaterWindow() {
    // Asks for visibility as well as type, because a window that was closed can still exist as a
    // widget.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<UpdaterWindow*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

QString shownText(UpdaterWindow& window) {
    QStringList texts;
    // Labels hidden for the current state are skipped, so only the words on display count.
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisibleTo(&window))
            texts << label->text();
    return texts.join(u'\n');
}

// The launcher's real updater, with its window in the launcher's texts, driven by the update
// driver while a launch runs: the gate refuses every check.
class UpdateRefusalTest : public ::testing::Test {
protected:
    UpdateRefusalTest() {
        test::uiTestApp();
        L10n::setDefaultBundle(
            Bundle(QString::fromStdString(hn::testkit::BuildPaths::bundleDir())));
        // The texts follow the standard defaults and not the fixture's own, so a value left by
        // another test has to be overwritten.
        UserDefaults::standard().setValue(AppLanguages::defaultsKey, QStringLiteral("en"));
        // Set before a host is attached, so the driver never sees an idle engine.
        engine->running = true;
    }
    ~UpdateRefusalTest() override {
        L10n::setDefaultBundle(std::nullopt);
        UserDefaults::standard().setValue(AppLanguages::defaultsKey, QStringLiteral("en"));
    }

    // Takes the setup by value and completes it with the fixture's paths and defaults. A test only
    // fills in what it cares about, such as the delay.
    std::unique_ptr<AppUpdates> attachedUpdates(StandardUpdaterSetup setup) {
        setup.bundlePath = QString::fromStdString((folder.path() / "Launcher.app").string());
        // The updater and the driver share one store, so a setting a test writes there beforehand
        // reaches both.
        setup.defaults = &defaults;
        AppUpdates::Options options;
        options.info = QVariantMap{
            {UpdateConfiguration::feedUrlKey, QStringLiteral("https://127.0.0.1/feed.xml")},
            {UpdateConfiguration::publicKeyKey,
             QString::fromLatin1(QByteArray(32, 'k').toBase64())}};
        options.defaults = &defaults;
        options.backupRoot = QString::fromStdString((folder.path() / "Backups").string());
        // Captures a copy of the setup, as the function is stored in the driver and outlives this
        // parameter.
        options.controllers = [setup](UpdaterDelegate& delegate) {
            return LauncherUpdater::makeController(delegate, setup);
        };
        auto updates = std::make_unique<AppUpdates>(std::move(options));
        updates->attach(std::make_unique<ScriptedUpdateHost>(engine));
        return updates;
    }

    testkit::TemporaryDirectory folder{"hn-update-refusal"};
    MemoryUserDefaults defaults;
    std::shared_ptr<ScriptedEngineState> engine = std::make_shared<ScriptedEngineState>();
};

TEST_F(UpdateRefusalTest, ACheckTheUserStartsWhileALaunchRunsSaysWhyInTheLanguageOfTheMoment) {
    const auto updates = attachedUpdates({});
    // A running launch does not take away the ability to check: the refusal comes only once a
    // check is started.
    ASSERT_TRUE(updates->canCheck());
    EXPECT_EQ(shownUpdaterWindow(), nullptr);

    // Both rounds use the same updater, so the German text can appear only if the language is read
    // at the time of the check.
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::german}) {
        // Looked up with the language given outright, so the expected words do not depend on the
        // stored setting under test.
        const QString why = L10n::text(QStringLiteral("update.wait"), language);
        SCOPED_TRACE(why.toStdString());
        ASSERT_NE(why, QStringLiteral("update.wait")); // the tables are there
        UserDefaults::standard().setValue(AppLanguages::defaultsKey,
                                          AppLanguages::rawValue(language));
        updates->check();
        UpdaterWindow* window = shownUpdaterWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(shownText(*window).contains(why)) << shownText(*window).toStdString();
        EXPECT_FALSE(shownText(*window).contains(QStringLiteral("updater.")));
        // Its one button closes it.
        window->findChild<QPushButton*>(QStringLiteral("primary"))->click();
        EXPECT_EQ(shownUpdaterWindow(), nullptr);
    }
}

TEST_F(UpdateRefusalTest, AScheduledCheckRefusedTheSameWayShowsNothing) {
    // Stored before the updater is created, so that it starts with automatic checks on.
    defaults.setValue(StandardUpdater::automaticKey, true);
    StandardUpdaterSetup setup;
    // Brings the first scheduled check forward to almost at once.
    setup.firstCheckDelay = std::chrono::milliseconds(1);
    const auto updates = attachedUpdates(setup);
    // Waits until a session was opened and closed again, which shows that the check took place.
    // Without this the next line would pass simply because nothing had happened yet.
    ASSERT_TRUE(test::spinUntil(
        [this] { return engine->sessionWrites.contains(true) && !engine->sessionWrites.last(); }));
    EXPECT_EQ(shownUpdaterWindow(), nullptr);
}

} // namespace
} // namespace hn
