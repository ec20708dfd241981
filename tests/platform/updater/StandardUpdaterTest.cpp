/*
 * Drives the updater through whole cycles against a test HTTPS server and judges them by what a
 * recording delegate, a scripted user, the server's request counts and the folders on disk show.
 * The fixture holds an installed bundle, a newer release, a signing key and an in-memory store;
 * publish puts archive and feed on the server, then runCycle builds a controller and spins the
 * event loop until the delegate sees the cycle end. Tests that need another user or setup build
 * their own controller from the same parts. That wait is over as soon as delegate.finished holds
 * an entry, so a test looping over cases replaces the delegate before each run.
 */
#include "kit/TemporaryDirectory.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/update/StandardUpdaterController.h"
#include "support/QtEventLoop.h"
#include "support/UpdateFixture.h"

#include <QDateTime>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace hn {
namespace {

using namespace hn::test;
using cli::test::Member;
using cli::test::Packing;

// The delegate calls of a cycle that installs, in order. Tests compare the whole list, so an
// extra, missing or swapped call fails them. mayRelaunch belongs here even when its answer is no.
const QStringList installCycle = {"mayCheck",         "channelsToOffer",  "updateFound",
                                  "downloadStarting", "downloadFinished", "extractionStarting",
                                  "installStarting",  "mayRelaunch",      "updateCycleFinished"};

// Everything in a folder, with each file's content, so a test can say nothing changed.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    // Keyed by path relative to the root in a sorted map, so two snapshots compare equal whatever
    // order the directory iterator gave.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        // Folders get a marker, so one that is added or lost shows up even when it is empty. Modes
        // are not recorded.
        files[name] = entry.is_regular_file() ? readFile(entry.path()) : std::string("<dir>");
    }
    return files;
}

class StandardUpdaterTest : public ::testing::Test {
protected:
    StandardUpdaterTest() {
        // Timers and the event loop that spinUntil relies on need a Qt application object.
        coreApplication();
        // No version is given, so the bundle takes makeBundle's default, which the cases below
        // treat as build 100. The feed address and public key come from members that are already
        // built when this body runs.
        running = makeBundle(apps / "Launcher.app", {.feedUrl = server.url("/appcast.xml"),
                                                     .publicKey = key.publicKeyBase64()});
        // The release lies outside apps, so besideTheBundle never lists it.
        newBundle = makeBundle(home.path() / "release/Launcher.app",
                               {.version = "200", .shortVersion = "2.0"});
    }

    // Publishes `archive` as the one item of the feed, signed with the launcher's key.
    void publish(const std::string& archive, FeedItem item = {}) {
        // Only fields left empty are filled in, so a caller can spoil one and keep the rest
        // consistent: with {.version = "99"} the item stays at 99 but still gets the real address,
        // length and signature.
        server.serveFile("/update.tar.gz", archive);
        if (item.version.empty())
            item.version = "200";
        if (item.shortVersion.empty())
            item.shortVersion = "2.0";
        if (item.url.empty())
            item.url = server.url("/update.tar.gz");
        // Zero stands for "not given", so a feed that states a length of zero cannot be published
        // through this helper.
        if (item.length == 0)
            item.length = archive.size();
        // Signs exactly the bytes served above; a signature the caller passed in is kept, which is
        // how the wrong-signature cases get through to the feed.
        if (item.signature.empty())
            item.signature = key.signBase64(archive);
        server.serveFile("/appcast.xml", appcast({item}));
    }

    // Packs the release under the top folder Launcher.app, the same name the installed bundle has.
    std::string releaseArchive() {
        return cli::test::packArchive(membersOf(newBundle, "Launcher.app"), Packing::tarGz);
    }

    // Runs one user-initiated cycle to its end.
    void runCycle(StandardUpdaterSetup setup = {}) {
        // These four fields are overwritten whatever the caller passed; the other fields of setup
        // go through unchanged.
        setup.bundlePath = QString::fromStdString(running.string());
        setup.ssl = trusting(server);
        setup.defaults = &defaults;
        // Takes the place of a real relaunch: the bundle path is only noted, so a test can check
        // both that it happened and for which bundle.
        setup.relaunch = [this](const QString& bundle) { relaunched << bundle; };
        auto owned = std::make_unique<ScriptedUser>();
        // The controller takes ownership in the next statement, so this plain pointer is how a
        // test still reaches the user. It is valid until the controller is replaced or reset.
        user = owned.get();
        // emplace destroys the controller of an earlier cycle, with its scripted user, before it
        // builds the new one, so two cycles of one test never overlap.
        controller.emplace(delegate, std::move(owned), std::move(setup));
        Updater& updater = controller->updater();
        // Registered before the start so the state ahead of the session is caught too: one cycle
        // is expected to give false, true, false.
        updater.observeSessionInProgress(&context, [this](bool v) { sessions.push_back(v); });
        controller->startUpdater();
        controller->checkForUpdates();
        // checkForUpdates returns before the cycle is over, so the event loop has to run here.
        // ASSERT_TRUE needs a function returning void, which is why results are left in the
        // fixture's members.
        ASSERT_TRUE(spinUntil([this] { return !delegate.finished.empty(); }));
    }

    // Nothing beside the bundle: every folder the cycle made is gone again.
    std::vector<std::string> besideTheBundle() const {
        // The bundle itself is in the list. directory_iterator promises no order, so a test that
        // expects more than one name must sort first.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(apps))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Must stay ahead of apps, whose initializer reads it. Members are destroyed in reverse order,
    // so the folder also outlives everything declared below.
    testkit::TemporaryDirectory home;
    fs::path apps = home.path() / "Applications";
    testkit::HttpsServer server;
    // googletest builds a new fixture for each test, so each one signs with a fresh key.
    testkit::Ed25519KeyPair key = testkit::Ed25519KeyPair::generate();
    fs::path running;
    fs::path newBundle;
    // Controllers get a pointer to this store, so it has to outlive them; settings written by one
    // are seen by the next in the same test.
    MemoryUserDefaults defaults;
    RecordingDelegate delegate;
    ScriptedUser* user = nullptr;
    // Receiver for observers, connections and timers, which Qt drops when this object is
    // destroyed.
    QObject context;
    // Never cleared by runCycle: a test with several cycles finds the values of all of them here.
    std::vector<bool> sessions;
    QStringList relaunched;
    // Declared last so it is destroyed first, while the delegate, the store and the context it
    // works with still exist.
    std::optional<StandardUpdaterController> controller;
};

TEST_F(StandardUpdaterTest, InstallsANewerReleaseInPlaceAndRelaunchesIt) {
    publish(releaseArchive());
    runCycle();

    EXPECT_EQ(delegate.calls, installCycle);
    // An empty optional as the end of a cycle means it ended without an error.
    EXPECT_EQ(delegate.finished.front(), std::nullopt);
    ASSERT_TRUE(delegate.found);
    EXPECT_EQ(delegate.found->displayVersionString(), QStringLiteral("2.0"));
    EXPECT_EQ(user->shown, (QStringList{"found", "downloading", "extracting", "ready", "installing",
                                        "dismissed"}));
    // The new release sits at the old path: the plist under running now equals the one in the
    // release folder.
    EXPECT_EQ(readFile(running / "Contents/Info.plist"),
              readFile(newBundle / "Contents/Info.plist"));
    QProcess program;
    // Starting the installed program shows that its execute permission survived packing, unpacking
    // and the swap, which comparing the plist alone would miss.
    program.start(QString::fromStdString((running / "Contents/MacOS/Launcher").string()), {});
    // waitForFinished also returns false when the program could not be started, so this covers
    // both a failed start and a hang of over 30 seconds.
    ASSERT_TRUE(program.waitForFinished(30'000));
    EXPECT_EQ(program.readAllStandardOutput().trimmed(), QByteArray("2.0"));
    EXPECT_EQ(relaunched, QStringList{QString::fromStdString(running.string())});
    // Neither the folder used for the download nor the replaced bundle may be left next to the new
    // one.
    EXPECT_EQ(besideTheBundle(), std::vector<std::string>{"Launcher.app"});
    EXPECT_EQ(sessions, (std::vector<bool>{false, true, false}));
}

TEST_F(StandardUpdaterTest, InstallsWithoutRelaunchWhenTheProgramSaysNo) {
    publish(releaseArchive());
    // The delegate is still asked, so the list of calls is the same as for a full install; only
    // the relaunch hook stays silent.
    delegate.relaunchAllowed = false;
    runCycle();
    EXPECT_EQ(delegate.calls, installCycle);
    EXPECT_EQ(readFile(running / "Contents/Info.plist"),
              readFile(newBundle / "Contents/Info.plist"));
    EXPECT_TRUE(relaunched.isEmpty());
}

TEST_F(StandardUpdaterTest, OffersNothingUnlessNewerAndOnAnOfferedChannel) {
    // Each case is one feed item measured against the running build 100. As text "99" sorts after
    // "100", so the older build also shows that versions are compared as numbers.
    struct Case {
        const char* name;
        std::string version;
        std::string channel;
        QSet<QString> offered;
        bool found;
    };
    // The case that is found has to stay last: it really installs build 200 over the running
    // bundle, and a case after it would be compared with 200 instead of 100.
    const Case cases[] = {
        {"the same build", "100", "", {}, false},
        {"an older build", "99", "", {}, false},
        {"a beta build on the default channel", "200", "beta", {}, false},
        {"a beta build when beta is offered", "200", "beta", {QStringLiteral("beta")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = releaseArchive();
        publish(archive, {.version = c.version, .channel = c.channel});
        // Clears the calls and the end of the previous case in place. With an old entry left in
        // finished, the wait in runCycle would be over at once.
        delegate = RecordingDelegate();
        delegate.channels = c.offered;
        runCycle();
        if (c.found) {
            EXPECT_EQ(delegate.calls, installCycle);
            continue;
        }
        EXPECT_EQ(delegate.calls,
                  (QStringList{"mayCheck", "channelsToOffer", "updateCycleFinished"}));
        // Having nothing to offer is a normal end, not an error.
        EXPECT_EQ(delegate.finished.front(), std::nullopt);
        EXPECT_EQ(user->shown, (QStringList{"upToDate", "dismissed"}));
        // The server's count runs on across cases, so zero holds here only because no earlier case
        // downloads anything.
        EXPECT_EQ(server.requestCount("/update.tar.gz"), 0u);
    }
}

TEST_F(StandardUpdaterTest, ARefusedCheckEndsTheCycleWithTheRefusalAndFetchesNothing) {
    publish(releaseArchive());
    // With a refusal set, the delegate turns the check down at mayCheck, before the channels are
    // asked for.
    delegate.refusal = UpdaterError{QStringLiteral("Haulnet.Updates"), 1, QStringLiteral("wait")};
    runCycle();
    EXPECT_EQ(delegate.calls, (QStringList{"mayCheck", "updateCycleFinished"}));
    EXPECT_EQ(delegate.finished.front(), delegate.refusal);
    // Without a path the count covers every request, so not even the feed was fetched.
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(sessions, (std::vector<bool>{false, true, false}));
    // The user started it, so they are told why, in the program's words.
    EXPECT_EQ(user->shown, (QStringList{"refused: wait"}));
}

// The program may have to ask a slow program before it answers: the cycle waits for the
// answer, from the event loop, and fetches nothing before it.
TEST_F(StandardUpdaterTest, TheCycleWaitsForTheGatesLaterAnswerBeforeItFetchesTheFeed) {
    // A feed without items is enough: the test is about when the feed is fetched, not what it
    // offers.
    server.serveFile("/appcast.xml", appcast({}));
    // The delegate now keeps the callback in pendingAnswer instead of answering inside mayCheck.
    delegate.answersLater = true;
    std::optional<std::size_t> requestsBeforeTheAnswer;
    // Set up before runCycle because that call blocks until the end. The timer fires once the
    // event loop runs, which is after checkForUpdates has asked the question.
    QTimer::singleShot(0, &context, [this, &requestsBeforeTheAnswer] {
        requestsBeforeTheAnswer = server.requestCount();
        // The exchange empties pendingAnswer before the callback runs, so an answer is given once
        // and a later check can store a new one. The empty optional means no refusal.
        std::exchange(delegate.pendingAnswer, nullptr)(std::nullopt);
    });
    runCycle();
    // The optional is still empty if the timer never ran, and then this fails too, so it proves
    // both the wait and the answer.
    EXPECT_EQ(requestsBeforeTheAnswer, 0u);
    EXPECT_EQ(delegate.calls, (QStringList{"mayCheck", "channelsToOffer", "updateCycleFinished"}));
    EXPECT_EQ(server.requestCount("/appcast.xml"), 1u);
    EXPECT_EQ(user->shown, (QStringList{"upToDate", "dismissed"}));

    // An answer that comes once the updater is gone finds nothing to continue.
    delegate.calls.clear();
    // finished still holds the first cycle's end, so there is nothing to spin for; the question
    // must have been asked by the time this call returns.
    controller->checkForUpdates();
    ASSERT_TRUE(delegate.pendingAnswer);
    // Destroys the updater while the test still holds its callback. The user pointer dangles from
    // here on and must not be read.
    controller.reset();
    std::exchange(delegate.pendingAnswer, nullptr)(std::nullopt);
    // The calls were cleared before the second check, so a cycle that went on after the late
    // answer would add channelsToOffer here and a second feed request below.
    EXPECT_EQ(delegate.calls, QStringList{"mayCheck"});
    EXPECT_EQ(server.requestCount("/appcast.xml"), 1u);
}

TEST_F(StandardUpdaterTest, ACheckThatFailsSaysItCouldNotCheckAndWhyAndOffersNothing) {
    // The two ways a check can fail before anything is found: the feed is not delivered, or it
    // arrives and cannot be read. Each has its own words for the user.
    const struct {
        const char* name;
        testkit::Response feed;
        QString shown;
    } cases[] = {
        {"no feed at its address", testkit::Response::text("gone", 404),
         "check failed: unreachable"},
        {"an answer that is no feed", testkit::Response::text("<html>maintenance</html>"),
         "check failed: unreadable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve("/appcast.xml", c.feed);
        delegate = RecordingDelegate();
        runCycle();
        EXPECT_EQ(user->shown, QStringList{c.shown}) << "never the failed install's words";
        ASSERT_TRUE(delegate.finished.front());
        EXPECT_FALSE(delegate.calls.contains("updateAborted")) << "nothing was found to abort";
        EXPECT_EQ(server.requestCount("/update.tar.gz"), 0u);
    }
}

TEST_F(StandardUpdaterTest, RefusesABadUpdateAndLeavesTheRunningBundleAsItWas) {
    const std::string good = releaseArchive();
    // The first ".." goes back from Launcher.app to the unpack folder and the second one leaves
    // it, so this member would land one level above.
    std::vector<Member> escaping = membersOf(newBundle, "Launcher.app");
    escaping.push_back({"Launcher.app/../../escaped.txt", "outside"});
    std::vector<Member> linkOut = membersOf(newBundle, "Launcher.app");
    // Read from Launcher.app/Contents, the target climbs to Launcher.app, then to the unpack
    // folder, then one level out of it.
    linkOut.push_back({"Launcher.app/Contents/out", {}, "../../..", 0777});
    // Version 300 is newer than the running build, so only the foreign identifier can be the
    // reason to refuse it.
    makeBundle(home.path() / "other/Launcher.app",
               {.identifier = "org.example.other", .version = "300"});
    // publish still announces this one as 200 and signs it properly, so the feed passes and the
    // refusal has to come from the version inside the unpacked bundle.
    makeBundle(home.path() / "older/Launcher.app", {.version = "50"});
    makeBundle(home.path() / "same/Launcher.app", {});
    struct Case {
        const char* name;
        std::string archive;
        FeedItem item;
        // When set, it replaces the server's answer for the archive after publishing.
        std::optional<testkit::Response> answer;
    };
    // The connection ends halfway through the body, while the feed promises the full length.
    testkit::Response cut;
    cut.body = good;
    cut.cutAfterBytes = good.size() / 2;
    testkit::Response longer = testkit::Response::text(good + std::string(4096, 'x'));
    // The first case is a real signature by the right key, but over other bytes; the second covers
    // the right bytes with a key the launcher does not know.
    const Case cases[] = {
        {"a wrong signature", good, {.signature = key.signBase64(good + "x")}, std::nullopt},
        {"a signature by another key",
         good,
         {.signature = testkit::Ed25519KeyPair::generate().signBase64(good)},
         std::nullopt},
        {"a download longer than its length", good, {}, longer},
        {"a cut download", good, {}, cut},
        {"a member leaving the folder",
         cli::test::packArchive(escaping, Packing::tarGz),
         {},
         std::nullopt},
        {"a link leaving the folder",
         cli::test::packArchive(linkOut, Packing::tarGz),
         {},
         std::nullopt},
        {"an archive without a bundle",
         cli::test::packArchive({{"README.txt", "no bundle here"}}, Packing::tarGz),
         {},
         std::nullopt},
        {"a bundle of another application",
         cli::test::packArchive(membersOf(home.path() / "other/Launcher.app", "Launcher.app"),
                                Packing::tarGz),
         {},
         std::nullopt},
        {"a bundle older than the running one",
         cli::test::packArchive(membersOf(home.path() / "older/Launcher.app", "Launcher.app"),
                                Packing::tarGz),
         {},
         std::nullopt},
        {"a bundle of the running build",
         cli::test::packArchive(membersOf(home.path() / "same/Launcher.app", "Launcher.app"),
                                Packing::tarGz),
         {},
         std::nullopt},
    };
    // Taken once for all cases: each refusal must leave the bundle as it was, so the next case
    // starts from the same state.
    const auto before = snapshot(running);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        publish(c.archive, c.item);
        if (c.answer) {
            testkit::Response answer = *c.answer;
            server.serve("/update.tar.gz", answer);
            // The feed keeps the length and signature of the good archive, so only the delivered
            // bytes differ from what it promises.
            if (c.item.length == 0)
                server.serveFile("/appcast.xml",
                                 appcast({{"200", "2.0", server.url("/update.tar.gz"), good.size(),
                                           key.signBase64(good)}}));
        }
        delegate = RecordingDelegate();
        runCycle();
        ASSERT_TRUE(delegate.finished.front());
        EXPECT_TRUE(delegate.calls.contains("updateAborted"));
        // The refusal comes after the update was found but before anything is installed, hence
        // updateAborted without installStarting.
        EXPECT_FALSE(delegate.calls.contains("installStarting"));
        EXPECT_EQ(delegate.calls.back(), "updateCycleFinished");
        EXPECT_TRUE(user->shown.contains("failure"));
        EXPECT_EQ(snapshot(running), before);
        EXPECT_EQ(besideTheBundle(), std::vector<std::string>{"Launcher.app"});
        EXPECT_FALSE(fs::exists(home.path() / "escaped.txt"));
        EXPECT_TRUE(relaunched.isEmpty());
    }
}

TEST_F(StandardUpdaterTest, ACancelledDownloadEndsTheCycleWithoutAnError) {
    const std::string archive = releaseArchive();
    publish(archive);
    // The server stops sending halfway, so the download cannot complete and the cancel is what
    // ends it.
    testkit::Response slow;
    slow.body = archive;
    slow.stallAfterBytes = archive.size() / 2;
    server.serve("/update.tar.gz", slow);
    delegate.calls.clear();
    StandardUpdaterSetup setup;
    // runCycle makes its own user, so this test repeats its steps with one that cancels at the
    // first progress report.
    auto owned = std::make_unique<ScriptedUser>();
    owned->cancelAtFirstProgress = true;
    setup.bundlePath = QString::fromStdString(running.string());
    setup.ssl = trusting(server);
    setup.defaults = &defaults;
    setup.relaunch = [this](const QString& bundle) { relaunched << bundle; };
    ScriptedUser* scripted = owned.get();
    StandardUpdaterController cancelling(delegate, std::move(owned), std::move(setup));
    const auto before = snapshot(running);
    cancelling.startUpdater();
    cancelling.checkForUpdates();
    ASSERT_TRUE(spinUntil([this] { return !delegate.finished.empty(); }));
    // downloadCancelled stands where downloadFinished would, and there is no updateAborted: a
    // cancel is the user's choice and not a failure.
    EXPECT_EQ(delegate.calls,
              (QStringList{"mayCheck", "channelsToOffer", "updateFound", "downloadStarting",
                           "downloadCancelled", "updateCycleFinished"}));
    EXPECT_EQ(delegate.finished.front(), std::nullopt);
    EXPECT_EQ(scripted->shown.back(), "dismissed");
    EXPECT_EQ(snapshot(running), before);
    EXPECT_EQ(besideTheBundle(), std::vector<std::string>{"Launcher.app"});
}

TEST_F(StandardUpdaterTest, KeepsItsAutomaticCheckSettingInTheStore) {
    publish(releaseArchive());
    auto owned = std::make_unique<ScriptedUser>();
    StandardUpdaterSetup setup;
    setup.bundlePath = QString::fromStdString(running.string());
    setup.defaults = &defaults;
    // setup is copied, not moved, because the second controller is built from it as well and must
    // share the store.
    StandardUpdaterController first(delegate, std::move(owned), setup);
    std::vector<bool> changes;
    QObject::connect(&first.updater(), &Updater::automaticallyChecksForUpdatesChanged, &context,
                     [&](bool v) { changes.push_back(v); });
    EXPECT_FALSE(first.updater().automaticallyChecksForUpdates());
    first.updater().setAutomaticallyChecksForUpdates(true);
    // Setting the value it already has sends no signal, so two calls leave one change in the list.
    first.updater().setAutomaticallyChecksForUpdates(true);
    EXPECT_EQ(changes, std::vector<bool>{true});
    // A new controller on the same store stands for the next run of the program.
    StandardUpdaterController second(delegate, std::make_unique<ScriptedUser>(), setup);
    EXPECT_TRUE(second.updater().automaticallyChecksForUpdates());
    EXPECT_FALSE(second.updater().canCheckForUpdates()); // not started yet
    second.startUpdater();
    EXPECT_TRUE(second.updater().canCheckForUpdates());
}

TEST_F(StandardUpdaterTest, ChecksOnItsOwnWhileAutomaticChecksAreOnAndKeepsTheTimeOfTheCheck) {
    // A refused check needs no network, so this test sets up neither a feed nor the server's
    // certificate.
    delegate.refusal = UpdaterError{QStringLiteral("Haulnet.Updates"), 1, QStringLiteral("wait")};
    // Written before the controller exists, as a setting kept from an earlier run would be.
    defaults.setValue(StandardUpdater::automaticKey, true);
    StandardUpdaterSetup setup;
    setup.bundlePath = QString::fromStdString(running.string());
    setup.defaults = &defaults;
    setup.firstCheckDelay = std::chrono::milliseconds(1);
    auto owned = std::make_unique<ScriptedUser>();
    const ScriptedUser& quiet = *owned;
    StandardUpdaterController scheduled(delegate, std::move(owned), setup);
    // checkForUpdates is not called, so a cycle can only come from the updater's own schedule.
    scheduled.startUpdater();
    ASSERT_TRUE(spinUntil([this] { return !delegate.finished.empty(); }));
    EXPECT_EQ(delegate.calls.first(), "mayCheck");
    EXPECT_EQ(quiet.shown, QStringList()); // nobody asked, so the refusal shows nothing
    // A refused check counts as a check: the next one waits for the interval, not a minute.
    const auto last = QDateTime::fromString(
        defaults.stringValue(StandardUpdater::lastCheckKey).value_or(QString()), Qt::ISODate);
    // A missing entry becomes an empty string, which parses to an invalid time and fails here.
    ASSERT_TRUE(last.isValid());
    EXPECT_LE(last.secsTo(QDateTime::currentDateTimeUtc()), 60);
}

// A check the updater made on its own that could not reach the feed ends quietly: the failure
// goes to the delegate and the log, and no window comes up over what the user is doing.
TEST_F(StandardUpdaterTest, AScheduledCheckThatFailsShowsNothing) {
    // The same 404 that shows "check failed: unreachable" when the user asked for the check.
    server.serve("/appcast.xml", testkit::Response::text("gone", 404));
    defaults.setValue(StandardUpdater::automaticKey, true);
    StandardUpdaterSetup setup;
    setup.bundlePath = QString::fromStdString(running.string());
    setup.ssl = trusting(server);
    setup.defaults = &defaults;
    setup.firstCheckDelay = std::chrono::milliseconds(1);
    auto owned = std::make_unique<ScriptedUser>();
    const ScriptedUser& quiet = *owned;
    StandardUpdaterController scheduled(delegate, std::move(owned), setup);
    scheduled.startUpdater();
    ASSERT_TRUE(spinUntil([this] { return !delegate.finished.empty(); }));
    EXPECT_EQ(server.requestCount("/appcast.xml"), 1u);
    ASSERT_TRUE(delegate.finished.front()) << "the cycle ended with the failure";
    EXPECT_EQ(quiet.shown, QStringList());
}

// What earlier runs left beside the bundle (an update folder of a run that ended in the
// middle, an old bundle that could not be removed) goes when the updater starts; what is not
// ours stays.
TEST_F(StandardUpdaterTest, SweepsWhatEarlierRunsLeftBesideTheBundleAtTheStart) {
    // Both leftovers carry the name of the bundle they belong to, followed by a suffix that
    // differs from run to run.
    const fs::path staging = apps / ".Launcher.app.update-Xy12ab";
    const fs::path old = apps / ".Launcher.app.old-5d8e3c70-2f4a-4d7e-9a61-0b9c2e7f4a10";
    writeFile(staging / "update.archive", std::string(4096, 'a'));
    // A nested bundle, so the sweep has to remove a whole tree and not just a flat folder.
    makeBundle(staging / "unpacked/Launcher.app", {.version = "200"});
    makeBundle(old, {});
    writeFile(apps / "Notes.txt", "mine");
    StandardUpdaterSetup setup;
    setup.bundlePath = QString::fromStdString(running.string());
    setup.defaults = &defaults;
    StandardUpdaterController started(delegate, std::make_unique<ScriptedUser>(), setup);
    EXPECT_TRUE(fs::exists(staging)); // nothing goes before the start
    started.startUpdater();
    // Waits in the event loop, so the sweep may finish after startUpdater has returned.
    EXPECT_TRUE(spinUntil([&] { return !fs::exists(staging) && !fs::exists(old); }));
    std::vector<std::string> beside = besideTheBundle();
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"Launcher.app", "Notes.txt"}));
}

} // namespace
} // namespace hn
