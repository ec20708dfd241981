/*
 * Runs AppUpdates against a fake updater, a fake engine state and in-memory settings, and checks
 * the phase, message, busy flag and stored channel that come out. A test sets the engine state,
 * builds the driver with attached(), then either calls the driver as a user would or changes the
 * fake updater, which the driver mirrors. Backups end through the event loop, so a test has to
 * wait with backupFinished() or spinUntil() before it reads their result. The busy flag is shared
 * by update sessions and backups, and several tests overlap the two to check that neither clears
 * it for the other.
 */
#include "AppUpdatesFixture.h"

#include <QFileInfo>
#include <functional>

namespace hn::test {
namespace {

TEST_F(AppUpdatesTest, WithoutAConfigurationNoUpdaterIsMadeButBackupsStillWork) {
    struct Case {
        const char* what;
        std::function<void(AppUpdates::Options&)> change;
    };
    // Each row takes away one thing the updater needs: its keys in the info map, or the function
    // that makes its controller.
    const Case cases[] = {
        {"no update keys", [](AppUpdates::Options& o) { o.info = QVariantMap(); }},
        {"no updater in this build", [](AppUpdates::Options& o) { o.controllers = {}; }},
    };
    for (const Case& c : cases) {
        AppUpdates::Options o = options();
        c.change(o);
        attached(std::move(o));
        EXPECT_FALSE(updates->configured()) << c.what;
        // The list of made controllers grows over the whole test, so zero here also covers the
        // rows before.
        EXPECT_EQ(factory.made.size(), 0u) << c.what;
        EXPECT_FALSE(updates->canCheck());
        EXPECT_FALSE(updates->automatic());
        EXPECT_FALSE(updates->busy());
        // Without an updater the call has to do nothing; a phase of "center.checking" would never
        // be ended by a callback.
        updates->check();
        EXPECT_EQ(phaseKey(), "center.idle") << c.what;
    }

    // The driver left over from the last row is used here, the one with no controller function.
    updates->saveBackup();
    ASSERT_TRUE(backupFinished());
    EXPECT_EQ(updates->message()->key(), QStringLiteral("update.backup.saved"));
    // This has to be an ASSERT, because the next lines read the first element and an empty list
    // would crash the test.
    ASSERT_EQ(revealed.size(), 1);
    EXPECT_TRUE(revealed[0].startsWith(backupRoot() + QLatin1Char('/')));
    EXPECT_TRUE(revealed[0].endsWith(QStringLiteral("/Haulnet.app")));

    updates->openBackups();
    EXPECT_EQ(opened, QStringList{backupRoot()});
    // The channel is still stored.
    updates->setChannel(UpdateChannel::beta);
    EXPECT_EQ(defaults.value(QStringLiteral("updateChannel")), QStringLiteral("beta"));
}

TEST_F(AppUpdatesTest, AttachStartsTheUpdaterOnceAndMirrorsItsStates) {
    // The updater kept automatic checks on from an earlier run.
    const UpdaterControllerFactory fakes = factory.function();
    AppUpdates::Options o = options();
    // Wraps the normal factory so that the stored setting is in place before the driver first sees
    // the updater. The original function was taken out beforehand, since this assignment replaces
    // it in the options.
    o.controllers = [fakes](UpdaterDelegate& delegate) {
        auto controller = fakes(delegate);
        // The cast is unchecked and relies on the factory making only FakeUpdater objects.
        static_cast<FakeUpdater&>(controller->updater()).storeAutomatic(true);
        return controller;
    };
    attached(std::move(o));
    ASSERT_EQ(factory.made.size(), 1u);
    EXPECT_EQ(controller().starts, 1);
    EXPECT_TRUE(updates->automatic());
    EXPECT_EQ(updater().automaticWrites, 1); // the setter wrote the same value back

    // No event loop runs between a change on the updater and the check after it, so the driver has
    // to mirror these states at once.
    updater().setCanCheck(true);
    EXPECT_TRUE(updates->canCheck());
    updater().setSessionInProgress(true);
    EXPECT_TRUE(updates->busy());
    // Each value the driver writes to the engine's session flag is added to this list, so its last
    // element is the flag's current value.
    EXPECT_EQ(engine->sessionWrites.back(), true);
    updater().setSessionInProgress(false);
    EXPECT_FALSE(updates->busy());
    EXPECT_EQ(engine->sessionWrites.back(), false);

    // The opposite direction: a change made on the driver has to reach the updater.
    updates->setAutomatic(false);
    EXPECT_FALSE(updater().automaticallyChecksForUpdates());

    // The window shown again.
    updates->attach(std::make_unique<ScriptedUpdateHost>(engine));
    EXPECT_EQ(factory.made.size(), 1u);
    EXPECT_EQ(controller().starts, 1);
}

TEST_F(AppUpdatesTest, ACheckRunsOnlyWhenTheUpdaterCanCheckAndNothingIsBusy) {
    attached();
    // The new updater cannot check yet, so the request stops in the driver and the phase does not
    // move.
    updates->check();
    EXPECT_EQ(controller().checks, 0);
    EXPECT_EQ(phaseKey(), "center.idle");

    // Being able to check is not enough while a session is open; both conditions have to hold
    // before the count goes from 0 to 1.
    updater().setCanCheck(true);
    updater().setSessionInProgress(true);
    updates->check();
    EXPECT_EQ(controller().checks, 0);

    updater().setSessionInProgress(false);
    updates->check();
    EXPECT_EQ(controller().checks, 1);
    EXPECT_EQ(phaseKey(), "center.checking");
}

TEST_F(AppUpdatesTest, EveryCallbackMovesThePhaseItStandsFor) {
    struct Case {
        std::function<void(AppUpdates&)> callback;
        const char* phase;
    };
    // The rows run in order on one driver, so each starts from the phase the row before it left.
    const Case cases[] = {
        {[](AppUpdates& u) { u.updateFound(UpdateItem{}); }, "center.found"},
        {[](AppUpdates& u) { u.downloadStarting(); }, "center.downloading"},
        {[](AppUpdates& u) { u.downloadFinished(); }, "center.downloaded"},
        {[](AppUpdates& u) { u.extractionStarting(); }, "center.extracting"},
        {[](AppUpdates& u) { u.installStarting(); }, "center.installing"},
        {[](AppUpdates& u) { u.downloadCancelled(); }, "stage.cancelled"},
        {[](AppUpdates& u) {
             // An error from a foreign domain has no text of its own and ends in the general
             // failure, whether it comes from an abort or from the end of a cycle.
             u.updateAborted(UpdaterError{"x", 2, "cut"});
         },
         "center.failed"},
        {[](AppUpdates& u) {
             u.updateCycleFinished(UpdaterError{"x", 2, "cut"});
         },
         "center.failed"},
        {[](AppUpdates& u) { u.updateCycleFinished(std::nullopt); }, "center.complete"},
        // A check that could not be made says why, as the updater's window does; only a
        // found update that failed did not finish.
        {[](AppUpdates& u) {
             u.updateCycleFinished(
                 UpdaterError{UpdaterErrors::domain, UpdaterErrors::feedUnreachable, "404"});
         },
         "center.checkFailed.unreachable"},
        {[](AppUpdates& u) {
             u.updateCycleFinished(
                 UpdaterError{UpdaterErrors::domain, UpdaterErrors::feedUnreadable, "html"});
         },
         "center.checkFailed.unreadable"},
        {[](AppUpdates& u) {
             // One failure reported by both callbacks: the second report has to leave the phase at
             // "center.failed" and not turn it into a failed check.
             u.updateAborted(
                 UpdaterError{UpdaterErrors::domain, UpdaterErrors::updateFailed, "cut"});
             u.updateCycleFinished(
                 UpdaterError{UpdaterErrors::domain, UpdaterErrors::updateFailed, "cut"});
         },
         "center.failed"},
    };
    attached();
    EXPECT_EQ(phaseKey(), "center.idle");
    for (const Case& c : cases) {
        c.callback(*updates);
        EXPECT_EQ(phaseKey(), c.phase);
    }
}

TEST_F(AppUpdatesTest, TheFoundVersionOutlivesAFailedCycle) {
    attached();
    UpdateItem item;
    item.version = QStringLiteral("160");
    updates->updateFound(item);
    EXPECT_EQ(updates->availableVersion(), QStringLiteral("160")); // no display version: the build
    // Once a display version is set it wins over the build number, so the answer changes from
    // "160" to "1.6.0".
    item.displayVersion = QStringLiteral("1.6.0");
    updates->updateFound(item);
    // The error changes the phase only; the version found before it stays readable.
    updates->updateCycleFinished(UpdaterError{"x", 2, "cut"});
    EXPECT_EQ(phaseKey(), "center.failed");
    EXPECT_EQ(updates->availableVersion(), QStringLiteral("1.6.0"));
}

// The updater ends a refused check's cycle at once; the phase must not stay
// at "center.checking" whichever step refused.
TEST_F(AppUpdatesTest, ARefusedCheckEndsItsCycleSoThePhaseNeverStaysAtChecking) {
    attached();
    updater().setCanCheck(true);

    // Refused before the check began: the phase goes back to what it was.
    updates->updateCycleFinished(std::nullopt);
    // A running launch makes the gate refuse. The phase was "center.complete" before the check, so
    // that value, not "center.idle", has to come back.
    engine->running = true;
    updates->check();
    // The gate returns an error when it refuses and nullopt when the check may go on.
    ASSERT_TRUE(controller().runGate());
    EXPECT_EQ(phaseKey(), "center.complete");

    // The same for a scheduled check.
    ASSERT_TRUE(controller().runGate());
    EXPECT_EQ(phaseKey(), "center.complete");

    // Refused after it began (here the backup fails): the check could not be made, and the
    // page says why.
    engine->running = false;
    // A plain file where the backup folder belongs keeps the folder from being made, so the backup
    // inside the gate fails.
    QFile blocker(backupRoot());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    updates->check();
    // Kept because its description has to be the one argument of the phase's text.
    const auto refused = controller().runGate();
    ASSERT_TRUE(refused);
    EXPECT_EQ(phaseKey(), "center.checkFailed.refused");
    EXPECT_EQ(updates->phase().arguments(), QVariantList{refused->description});

    // An allowed check still reports its own end.
    ASSERT_TRUE(QFile::remove(backupRoot()));
    updates->check();
    // With the blocking file gone the backup succeeds and the gate lets the check through. The
    // phase stays at "center.checking" until the cycle's end is reported.
    EXPECT_EQ(controller().runGate(), std::nullopt);
    EXPECT_EQ(phaseKey(), "center.checking");
    updates->updateCycleFinished(std::nullopt);
    EXPECT_EQ(phaseKey(), "center.complete");
}

TEST_F(AppUpdatesTest, ABackupThatEndsDuringAnUpdateSessionKeepsTheSessionFlag) {
    attached();
    updates->saveBackup();
    EXPECT_TRUE(updates->busy());
    // The flag is written once, as soon as the backup starts and before its copy has ended.
    EXPECT_EQ(engine->sessionWrites, QList<bool>{true});
    // A scheduled check starts while the copy runs (its end reaches this
    // thread only through the event loop).
    updater().setSessionInProgress(true);
    // The message appears when the backup ends, so waiting for it leaves only the session holding
    // the busy flag.
    ASSERT_TRUE(spinUntil([this] { return updates->message().has_value(); }));
    EXPECT_TRUE(updates->busy());
    EXPECT_EQ(engine->sessionWrites.back(), true);

    updater().setSessionInProgress(false);
    EXPECT_FALSE(updates->busy());
    EXPECT_EQ(engine->sessionWrites.back(), false);
}

TEST_F(AppUpdatesTest, ASessionThatEndsDuringABackupKeepsTheBackupsFlag) {
    attached();
    updates->saveBackup();
    updater().setSessionInProgress(true);
    // Nothing has run the event loop yet, so the backup still counts as under way and the end of
    // the session must not clear the flag.
    updater().setSessionInProgress(false);
    EXPECT_TRUE(updates->busy());
    EXPECT_EQ(engine->sessionWrites.back(), true);
    ASSERT_TRUE(backupFinished());
    EXPECT_FALSE(updates->busy());
    EXPECT_EQ(engine->sessionWrites.back(), false);
}

TEST_F(AppUpdatesTest, AnOnDemandBackupWaitsForTheLaunchButNotForTheSetupOrAVersionDecision) {
    struct Case {
        const char* what;
        std::function<void(EngineState&)> state;
        bool starts;
    };
    const Case cases[] = {
        {"a launch runs", [](EngineState& e) { e.running = true; }, false},
        {"the model is gone", [](EngineState& e) { e.alive = false; }, false},
        {"the setup is open", [](EngineState& e) { e.setup = true; }, true},
        {"a version decision is pending", [](EngineState& e) { e.pendingCompatibility = true; },
         true},
    };
    // The engine state is replaced for each row, which also empties its list of session writes;
    // otherwise a refused row would see the writes of an earlier one.
    for (const Case& c : cases) {
        *engine = EngineState{};
        c.state(*engine);
        attached();
        updates->saveBackup();
        // Busy is set within the call, so it shows right away whether the backup was started or
        // refused.
        EXPECT_EQ(updates->busy(), c.starts) << c.what;
        if (c.starts)
            ASSERT_TRUE(backupFinished()) << c.what;
        else
            EXPECT_TRUE(engine->sessionWrites.isEmpty()) << c.what;
    }
    // A second press while the first backup runs does nothing.
    *engine = EngineState{};
    attached();
    updates->saveBackup();
    updates->saveBackup();
    ASSERT_TRUE(backupFinished());
    // Two presses give one pair of writes; a second backup would have added another.
    EXPECT_EQ(engine->sessionWrites, (QList<bool>{true, false}));
}

TEST_F(AppUpdatesTest, AFailedBackupSaysSoShowsNothingAndClearsTheFlags) {
    QFile blocker(backupRoot());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    attached();
    // A failure is reported like a success, through a message, so the same wait works for both.
    updates->saveBackup();
    ASSERT_TRUE(backupFinished());
    EXPECT_EQ(updates->message()->key(), QStringLiteral("update.backup.failed"));
    EXPECT_TRUE(revealed.isEmpty());
    // If the closing false were missing, the engine would go on believing that a session is
    // active.
    EXPECT_EQ(engine->sessionWrites, (QList<bool>{true, false}));
}

TEST_F(AppUpdatesTest, OpeningTheBackupsMakesTheMissingFolderWithItsParentsFirst) {
    AppUpdates::Options o = options();
    const QString root = q(home.root() / "Support/Haulnet/Backups");
    o.backupRoot = root;
    attached(std::move(o));
    // Makes sure the top folder is missing, so that the check below proves the whole path was made
    // by openBackups().
    ASSERT_FALSE(QFileInfo::exists(q(home.root() / "Support")));
    updates->openBackups();
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_EQ(opened, QStringList{root});
}

TEST_F(AppUpdatesTest, AChannelChangeIsStoredResetsTheCycleAndChangesTheOffer) {
    attached();
    // The stable channel is offered as an empty set; only beta adds a name.
    EXPECT_EQ(updates->channelsToOffer(), QSet<QString>());
    updates->setChannel(UpdateChannel::beta);
    EXPECT_EQ(updates->channel(), UpdateChannel::beta);
    EXPECT_EQ(defaults.value(QStringLiteral("updateChannel")), QStringLiteral("beta"));
    EXPECT_EQ(updates->message()->key(), QStringLiteral("channel.beta.help"));
    // One reset for the one change.
    EXPECT_EQ(updater().resets, 1);
    EXPECT_EQ(updates->channelsToOffer(), QSet<QString>{QStringLiteral("beta")});

    // A new driver starts on the stored channel.
    attached();
    EXPECT_EQ(updates->channel(), UpdateChannel::beta);
    updates->setChannel(UpdateChannel::stable);
    EXPECT_EQ(updates->message()->key(), QStringLiteral("channel.stable.help"));
    // Going back to stable stores the word "stable" and does not remove the key.
    EXPECT_EQ(defaults.value(QStringLiteral("updateChannel")), QStringLiteral("stable"));
}

TEST_F(AppUpdatesTest, AChannelChangeWaitsForTheSessionTheLaunchAndTheSetup) {
    struct Case {
        const char* what;
        std::function<void(EngineState&, FakeUpdater&)> state;
        bool changes;
    };
    const Case cases[] = {
        {"an update session", [](EngineState&, FakeUpdater& u) { u.setSessionInProgress(true); },
         false},
        {"a launch runs", [](EngineState& e, FakeUpdater&) { e.running = true; }, false},
        {"the setup is open", [](EngineState& e, FakeUpdater&) { e.setup = true; }, false},
        {"the model is gone", [](EngineState& e, FakeUpdater&) { e.alive = false; }, false},
        {"a version decision is pending",
         [](EngineState& e, FakeUpdater&) { e.pendingCompatibility = true; }, true},
    };
    for (const Case& c : cases) {
        *engine = EngineState{};
        // Without this, a beta stored by one row would be loaded by the next driver, and a refused
        // change would look like an accepted one.
        defaults.remove(QStringLiteral("updateChannel"));
        attached();
        // The state is applied after attaching because it may act on the updater, which belongs to
        // the new driver.
        c.state(*engine, updater());
        updates->setChannel(UpdateChannel::beta);
        // A refused change has to leave no trace: the channel, the stored key and the message all
        // stay as they were.
        EXPECT_EQ(updates->channel() == UpdateChannel::beta, c.changes) << c.what;
        EXPECT_EQ(defaults.contains(QStringLiteral("updateChannel")), c.changes) << c.what;
        EXPECT_EQ(updates->message().has_value(), c.changes) << c.what;
    }
}

} // namespace
} // namespace hn::test
