/*
 * Tests the gate an updater asks before it checks for a new version, and the question whether it
 * may relaunch the program. The gate refuses while the engine is busy, then probes the selected
 * bottle for a running game by starting wine, and then sees to a rollback backup of the running
 * bundle; the first refusal ends the sequence. A fake wine script supplies the process list, the
 * scripted engine state is changed by the test, and backups are counted as folders on disk. The
 * probe runs on another thread, so answers need a running event loop. Calling attached() again
 * replaces the driver and so stands for a new run of the program.
 */
#include "AppUpdatesFixture.h"
#include "engine/l10n/L.h"
#include "support/QtWarnings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QTimer>
#include <fstream>
#include <functional>
#include <signal.h>

namespace hn::test {
namespace {

using testkit::FakeScript;

// The process list as the fake wine prints it, with CRLF line ends. The game is a child process,
// so its name follows a tree marker and is not the first thing in its column.
const std::string gameRunning = " pid      threads  executable (all id:s are in hex)\r\n"
                                "0000000e 3        'start.exe'\r\n"
                                "00000031 12       \\_ 'eurotrucks2.exe'\r\n";
// A list without the game, which lets the check go on.
const std::string steamOnly = " pid      threads  executable (all id:s are in hex)\r\n"
                              "00000020 41       'C:\\Steam\\Steam.exe'\r\n";

class AppUpdatesGateTest : public AppUpdatesTest {
protected:
    // A bottle with CrossOver's wine answering the process probe.
    testkit::FakeProgram selectBottle(FakeScript script) {
        // The program is returned so that a test can read its recorded runs. The engine state is
        // shared with the attached host, so bottle and wine set here are what the driver sees.
        testkit::FakeProgram wine = home.fakeProgram("wine", std::move(script));
        engine->bottle = q(home.home() / ".cxoffice" / "Steam");
        engine->wine = q(wine.path());
        return wine;
    }

    // A winedbg that lists Steam once `shellWait` has ended.
    FakeScript listingSteamAfter(const std::string& shellWait) {
        // The list goes through a file that the script prints, which keeps quotes and backslashes
        // away from the shell. Binary mode keeps the CRLF line ends as they are.
        const std::filesystem::path list = home.temp() / "processes.txt";
        std::ofstream(list, std::ios::binary) << steamOnly;
        return FakeScript::running(shellWait + "; cat '" + list.string() + "'");
    }

    // Reports an available update to the driver as the updater would. The build number is the same
    // for all callers; tests look at the display version.
    void found(const char* version) {
        UpdateItem item;
        item.version = QStringLiteral("150");
        item.displayVersion = QString::fromLatin1(version);
        updates->updateFound(item);
    }
};

TEST_F(AppUpdatesGateTest, ABusyEngineRefusesBeforeAnythingElseAndLeavesThePhase) {
    struct Case {
        const char* what;
        std::function<void(EngineState&)> busy;
    };
    const Case cases[] = {
        {"a launch runs", [](EngineState& e) { e.running = true; }},
        {"the setup is open", [](EngineState& e) { e.setup = true; }},
        {"a version decision is pending", [](EngineState& e) { e.pendingCompatibility = true; }},
        {"the model is gone", [](EngineState& e) { e.alive = false; }},
    };
    for (const Case& c : cases) {
        *engine = EngineState{};
        // This wine would allow the check, so a refusal can only come from the engine's state.
        const testkit::FakeProgram wine = selectBottle(FakeScript::printing(steamOnly));
        attached();
        // Finding a version and ending the cycle gives the page a result. A refusal for a busy
        // engine must leave that result standing, which the phase and version below confirm.
        found("1.5.0");
        updates->updateCycleFinished(std::nullopt);
        // Applied only now, so that the cycle above runs with an idle engine.
        c.busy(*engine);

        const auto refusal = gate();
        ASSERT_TRUE(refusal) << c.what;
        EXPECT_EQ(*refusal, (UpdaterError{QStringLiteral("Haulnet.Updates"), 1,
                                          L(QStringLiteral("update.wait"))}))
            << c.what;
        EXPECT_EQ(phaseKey(), "center.complete") << c.what;
        EXPECT_EQ(updates->availableVersion(), QStringLiteral("1.5.0")) << c.what;
        // No run of wine and no backup: the engine is asked first, before anything that costs time
        // or disk space.
        EXPECT_EQ(wine.invocationCount(), 0u) << c.what;
        EXPECT_EQ(backupCount(), 0) << c.what;
    }
}

TEST_F(AppUpdatesGateTest, TheGameInTheBottleRefusesAfterTheCheckBeganAndBeforeTheBackup) {
    const testkit::FakeProgram wine = selectBottle(FakeScript::printing(gameRunning));
    attached();
    found("1.5.0");

    const auto refusal = gate();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->domain, QStringLiteral("Haulnet.Updates"));
    EXPECT_EQ(refusal->code, 1);
    // Unlike the refusal for a busy engine, this one comes after the check has begun, so the phase
    // has moved on and the version found earlier is gone.
    EXPECT_EQ(phaseKey(), "center.checking");
    EXPECT_EQ(updates->availableVersion(), std::nullopt);
    EXPECT_EQ(backupCount(), 0);

    // The probe names the bottle and runs without the graphics profile's variables.
    const auto runs = wine.invocations();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{"C:\\windows\\system32\\winedbg.exe",
                                                           "--command", "info process"}));
    EXPECT_EQ(runs[0].environment.at("CX_BOTTLE"), engine->bottle.toStdString());
    EXPECT_EQ(runs[0].environment.at("WINEPREFIX"), engine->bottle.toStdString());
    // The fixture's environment sets both variables, so their absence shows that the probe takes
    // them out.
    EXPECT_FALSE(runs[0].environment.contains("WINEMSYNC"));
    EXPECT_FALSE(runs[0].environment.contains("CX_GRAPHICS_BACKEND"));
}

TEST_F(AppUpdatesGateTest, AFailedProbeRefusesWithItsOwnErrorAndMakesNoBackup) {
    // The script prints no list and exits with 3. Not knowing whether the game runs counts as a
    // refusal, and the error keeps the probe's own domain.
    selectBottle(FakeScript::exitingWith(3));
    attached();
    const auto refusal = gate();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->domain, QStringLiteral("Haulnet.WineProcessProbe"));
    EXPECT_FALSE(refusal->description.isEmpty());
    EXPECT_EQ(backupCount(), 0);
}

// A first winedbg in a cold bottle takes seconds: the gate answers later, from the event
// loop, which goes on meanwhile; the page says the check runs.
TEST_F(AppUpdatesGateTest, TheProbeRunsOffTheMainThreadAndItsAnswerComesThroughTheEventLoop) {
    const std::filesystem::path release = home.temp() / "release-winedbg";
    // The script waits until the release file appears, so the test decides when the probe ends and
    // does not depend on timing.
    selectBottle(
        listingSteamAfter("while [ ! -e '" + release.string() + "' ]; do sleep 0.05; done"));
    attached();

    // The outer optional tells whether an answer came, the inner one whether it was a refusal. An
    // outer value holding nothing inside means that the check is allowed.
    std::optional<std::optional<UpdaterError>> answer;
    updates->mayCheck([&answer](std::optional<UpdaterError> refusal) { answer = refusal; });
    EXPECT_FALSE(answer);
    EXPECT_EQ(phaseKey(), "center.checking");

    // The event loop runs while winedbg is still at work.
    bool ticked = false;
    // The timer can fire only if the main thread's event loop turns, which a probe blocking that
    // thread would prevent.
    QTimer::singleShot(10, [&ticked] { ticked = true; });
    ASSERT_TRUE(spinUntil([&] { return ticked; }));
    EXPECT_FALSE(answer);

    std::ofstream(release) << "go";
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    // Allowed, and by the time the answer arrives the backup has been made.
    EXPECT_EQ(*answer, std::nullopt);
    EXPECT_EQ(backupCount(), 1);
}

// The launch's time-out, not a shorter one: a cold bottle that needs more than three seconds
// to list its processes is no reason to refuse the check.
TEST_F(AppUpdatesGateTest, AProbeSlowerThanThreeSecondsStillAllowsTheCheck) {
    selectBottle(listingSteamAfter("sleep 4"));
    attached();
    EXPECT_EQ(gate(), std::nullopt);
    EXPECT_EQ(backupCount(), 1);
}

// The window is gone before the probe has answered: nothing of it reaches a driver that is
// no more.
TEST_F(AppUpdatesGateTest, AnAnswerOfADriverThatIsGoneIsDropped) {
    selectBottle(FakeScript::printing(steamOnly));
    attached();
    bool answered = false;
    updates->mayCheck([&answered](std::optional<UpdaterError>) { answered = true; });
    updates.reset();
    // First the worker has to end, then the events it may have queued have to be delivered.
    // Without both steps a late answer could still be on its way and the test would pass too
    // early.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

// The program quits while a check waits for winedbg: the driver goes, and with it its wine,
// killed and reaped, not left running and not waited for until the time-out.
TEST_F(AppUpdatesGateTest, AProbeStillRunningWhenTheDriverGoesIsEndedAndWaitedFor) {
    const std::filesystem::path pidFile = home.temp() / "winedbg.pid";
    // The shell writes its own process id and then becomes `sleep` through exec, which keeps that
    // id. The file therefore names the very process that has to be ended.
    selectBottle(FakeScript::running("echo $$ > '" + pidFile.string() + "'; exec sleep 600"));
    attached();
    const QtWarnings warnings;
    updates->mayCheck([](std::optional<UpdaterError>) {});
    pid_t wine = 0;
    // The file may already exist while it is still empty. Reading then fails, and the loop tries
    // again.
    ASSERT_TRUE(spinUntil([&] { return std::ifstream(pidFile) >> wine && wine > 0; }));
    // Signal 0 delivers nothing and only asks whether the process exists.
    ASSERT_EQ(::kill(wine, 0), 0);

    updates.reset();
    // A process that was killed but not reaped would still be found, so only ESRCH proves both.
    // Nothing waits between the reset and this check: the destructor must have done the whole work
    // before it returned.
    EXPECT_EQ(::kill(wine, 0), -1); // gone, and reaped
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(warnings.text(), "");
}

TEST_F(AppUpdatesGateTest, WithoutABottleOrAnExecutableWineNoProbeRunsAndTheCheckGoesOn) {
    struct Case {
        const char* what;
        std::function<void(EngineState&, const testkit::FakeProgram&)> setUp;
    };
    // In each case one condition for the probe is missing. The folder case matters because folders
    // usually carry the execute permission too, so looking at permissions alone would accept it.
    const Case cases[] = {
        {"no bottle selected", [](EngineState& e, const auto&) { e.bottle.clear(); }},
        {"CrossOver's wine missing",
         [](EngineState& e, const auto&) { e.wine += QStringLiteral("-missing"); }},
        {"wine not executable",
         [](EngineState&, const testkit::FakeProgram& wine) {
             QFile::setPermissions(q(wine.path()),
                                   QFileDevice::ReadOwner | QFileDevice::WriteOwner);
         }},
        {"wine is a folder", [this](EngineState& e, const auto&) { e.wine = q(home.binFolder()); }},
    };
    for (const Case& c : cases) {
        *engine = EngineState{};
        // The list names the game, so a probe that ran after all would refuse the check and not go
        // unnoticed.
        const testkit::FakeProgram wine = selectBottle(FakeScript::printing(gameRunning));
        c.setUp(*engine, wine);
        attached();
        EXPECT_EQ(gate(), std::nullopt) << c.what;
        EXPECT_EQ(wine.invocationCount(), 0u) << c.what;
        EXPECT_EQ(phaseKey(), "center.checking") << c.what;
    }
}

TEST_F(AppUpdatesGateTest, OnlyTheFirstAllowedCheckOfTheProcessMakesABackup) {
    selectBottle(FakeScript::printing(steamOnly));
    attached();
    // The first allowed check makes the backup, and the second one on the same driver leaves the
    // count alone.
    EXPECT_EQ(gate(), std::nullopt);
    EXPECT_EQ(backupCount(), 1);
    EXPECT_EQ(gate(), std::nullopt);
    EXPECT_EQ(backupCount(), 1);

    // An on-demand backup neither counts as it nor changes it.
    updates->saveBackup();
    // A backup on demand runs in the background, so the count is read only when the driver has a
    // message and is no longer busy.
    ASSERT_TRUE(backupFinished());
    EXPECT_EQ(backupCount(), 2);
    EXPECT_EQ(gate(), std::nullopt);
    EXPECT_EQ(backupCount(), 2);
}

// Each process run's first allowed check wants a backup of the running build; one that an
// earlier run made of the same build, and that still equals it, serves again, so daily runs
// do not fill the disk. A backup that differs is never reused, and never removed.
TEST_F(AppUpdatesGateTest, ALaterRunOfTheSameBuildReusesItsEqualBackup) {
    // Finds the copy when it is called, not when the lambda is made, because the backups folder is
    // emptied for every case. At that point it holds a single backup, so the first entry is the
    // right one.
    const auto firstCopy = [this] {
        const QStringList folders = QDir(backupRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return folders.isEmpty()
                   ? QString()
                   : backupRoot() + u'/' + folders.constFirst() + QStringLiteral("/Haulnet.app");
    };
    // `between` is what happens after the first run, and `copies` the number of backups after the
    // second. The first three cases leave the bundle alone or change it; the last two harm the
    // stored copy instead. Changes to the bundle last into the following cases, so the same edit
    // made twice would change nothing the second time.
    const struct {
        const char* what;
        std::function<void()> between;
        int copies;
    } cases[] = {
        {"the same build", [] {}, 1},
        {"a new build number",
         [&] {
             QFile plist(bundle.file(QStringLiteral("Contents/Info.plist")));
             ASSERT_TRUE(plist.open(QIODevice::ReadOnly));
             const QByteArray text = plist.readAll().replace("144", "145");
             plist.close();
             bundle.write(QStringLiteral("Contents/Info.plist"), text);
         },
         2},
        {"a changed program under the same numbers",
         [&] {
             bundle.write(QStringLiteral("Contents/MacOS/HaulnetMacLauncher"),
                          QByteArray(70000, 'y'), 0755);
         },
         2},
        {"a damaged copy",
         [&] {
             QFile file(firstCopy() +
                        QStringLiteral("/Contents/Resources/en.lproj/Localizable.json"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("{\"x\": 1}");
         },
         2},
        {"a copy whose check never finished",
         [&] {
             // The note beside the copied program is what marks a backup as complete. Without it
             // an otherwise intact copy is not used again.
             ASSERT_TRUE(
                 QFile::remove(QFileInfo(firstCopy()).path() + QStringLiteral("/RESTORE.txt")));
         },
         2},
    };
    selectBottle(FakeScript::printing(steamOnly));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the backups are cleared between cases, so each first run has to make a new one of
        // the bundle as it now is.
        FileTree::remove(QFile::encodeName(backupRoot()).toStdString());
        attached(); // the first run
        ASSERT_EQ(gate(), std::nullopt);
        ASSERT_EQ(backupCount(), 1);
        c.between();
        attached(); // the next run
        EXPECT_EQ(gate(), std::nullopt);
        EXPECT_EQ(backupCount(), c.copies);
        // With two copies on disk the third run must find the one that equals the bundle. If it
        // looked only at the unusable one, every later run would add another.
        attached(); // and the one after it finds the backup it can use
        EXPECT_EQ(gate(), std::nullopt);
        EXPECT_EQ(backupCount(), c.copies);
    }
}

TEST_F(AppUpdatesGateTest, AFailedBackupRefusesTheCheckAndTheNextCheckTriesAgain) {
    // A file where the backups folder should be.
    QFile blocker(backupRoot());
    // An ordinary file with the folder's name makes creating the backups folder fail. No bottle is
    // selected, so the probe plays no part in the refusal.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    attached();

    const auto refusal = gate();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->domain, QStringLiteral("Haulnet.RollbackBackup"));
    // The description must name the place that caused the trouble, so that the user can act on it.
    EXPECT_NE(refusal->description.indexOf(QStringLiteral("Backups")), -1)
        << refusal->description.toStdString();

    ASSERT_TRUE(QFile::remove(backupRoot()));
    // Asked again on the same driver: a failed attempt does not count as this run's backup, so the
    // next check makes it.
    EXPECT_EQ(gate(), std::nullopt);
    EXPECT_EQ(backupCount(), 1);
}

TEST_F(AppUpdatesGateTest, ARelaunchWaitsForTheLaunchAndTheSetupButNotForAVersionDecision) {
    struct Case {
        const char* what;
        std::function<void(EngineState&)> state;
        bool allowed;
    };
    // A pending version decision blocks a check but not a relaunch. The other busy states, and a
    // model that is gone, block both.
    const Case cases[] = {
        {"idle", [](EngineState&) {}, true},
        {"a launch runs", [](EngineState& e) { e.running = true; }, false},
        {"the setup is open", [](EngineState& e) { e.setup = true; }, false},
        {"a version decision is pending", [](EngineState& e) { e.pendingCompatibility = true; },
         true},
        {"the model is gone", [](EngineState& e) { e.alive = false; }, false},
    };
    // One driver serves all cases, because it reads the shared engine state each time it is asked.
    attached();
    for (const Case& c : cases) {
        *engine = EngineState{};
        c.state(*engine);
        EXPECT_EQ(updates->mayRelaunch(), c.allowed) << c.what;
    }
}

TEST_F(AppUpdatesGateTest, WithoutAttachedModelEveryCheckAndRelaunchIsRefused) {
    // Made directly, since attached() would give it an engine. Without one the driver cannot know
    // that nothing is running, so it refuses both questions.
    updates = std::make_unique<AppUpdates>(options());
    EXPECT_TRUE(gate());
    EXPECT_FALSE(updates->mayRelaunch());
}

} // namespace
} // namespace hn::test
