// The process probe through the real winedbg of Debian's Wine, in a real bottle with our stand-in
// Windows programs running in it: what the launch decides from the list it reads.
#include "engine/probe/BottleLaunchMode.h"
#include "engine/probe/WineProcessProbe.h"
#include "engine/probe/WineProcessProbeError.h"
#include "wine/support/RealWineTest.h"

#include <QFile>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace hn {
namespace {

using test::q;

// Generous: a cold bottle starts its Wine server and services first, and the machine is shared.
constexpr double probeBoundSeconds = 120;

class RealWineProbeTest : public test::RealWineTest<> {
protected:
    // The environment the launch probes with: the graphics profile's variables left out.
    QProcessEnvironment probeEnvironment() const {
        QProcessEnvironment env = realBottle->environment();
        env.remove(QStringLiteral("WINEMSYNC"));
        env.remove(QStringLiteral("CX_GRAPHICS_BACKEND"));
        return env;
    }

    BottleProcessSnapshot probe() const {
        return WineProcessProbe::read(test::RealWine::wine(), probeEnvironment(), q(home.temp()),
                                      probeBoundSeconds);
    }

    // A program started in the background shows in the list once Wine has loaded it.
    BottleProcessSnapshot
    probeUntil(const std::function<bool(const BottleProcessSnapshot&)>& seen) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        BottleProcessSnapshot snapshot = probe();
        while (!seen(snapshot) && std::chrono::steady_clock::now() < deadline) {
            QThread::msleep(200);
            snapshot = probe();
        }
        return snapshot;
    }

    // Waits until a process of the bottle runs a Windows program whose path holds `name`.
    bool runs(const QString& name) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (realBottle->describe(realBottle->processes()).contains(name))
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    static QString names(const BottleProcessSnapshot& snapshot) {
        QStringList list = snapshot.executables().values();
        list.sort();
        return list.join(' ');
    }
};

TEST_F(RealWineProbeTest, TheRunningStandInSteamIsFoundAndKept) {
    realBottle->start(realBottle->steamExecutable());
    const auto snapshot = probeUntil([](const auto& s) { return s.steamIsRunning(); });

    ASSERT_TRUE(snapshot.steamIsRunning()) << names(snapshot).toStdString();
    EXPECT_FALSE(snapshot.truckGameIsRunning());
    EXPECT_EQ(BottleLaunchMode::normalLaunch(snapshot), BottleLaunchMode::reuseSteam);
    EXPECT_EQ(BottleLaunchMode::normalLaunch(snapshot, true), BottleLaunchMode::profileChange);
}

TEST_F(RealWineProbeTest, TheRunningGameIsFoundAndStopsALaunch) {
    realBottle->start(realBottle->steamExecutable());
    realBottle->start(realBottle->gameExecutable());
    const auto snapshot =
        probeUntil([](const auto& s) { return s.truckGameIsRunning() && s.steamIsRunning(); });

    ASSERT_TRUE(snapshot.truckGameIsRunning()) << names(snapshot).toStdString();
    EXPECT_TRUE(snapshot.executables().contains(QStringLiteral("eurotrucks2.exe")));
    EXPECT_EQ(BottleLaunchMode::normalLaunch(snapshot), std::nullopt);
    EXPECT_EQ(BottleLaunchMode::normalLaunch(snapshot, true), std::nullopt);
}

TEST_F(RealWineProbeTest, AfterAStopNothingOfOursRunsAndTheBottleStartsCold) {
    realBottle->start(realBottle->steamExecutable());
    realBottle->start(realBottle->gameExecutable());
    ASSERT_TRUE(
        probeUntil([](const auto& s) { return s.truckGameIsRunning(); }).truckGameIsRunning());
    ASSERT_TRUE(realBottle->stop());

    // The probe of the stopped bottle starts Wine's own services again, and only those.
    const auto snapshot = probe();
    EXPECT_FALSE(snapshot.steamIsRunning()) << names(snapshot).toStdString();
    EXPECT_FALSE(snapshot.truckGameIsRunning()) << names(snapshot).toStdString();
    EXPECT_TRUE(snapshot.executables().contains(QStringLiteral("winedbg.exe")))
        << names(snapshot).toStdString();
    EXPECT_EQ(BottleLaunchMode::normalLaunch(snapshot), BottleLaunchMode::coldStart);
}

// Debian's Wine keeps the name of the bottle's server folder in the prefix's file "wineserver".
// A wine that starts while another one is still writing it reads it empty, removes it, says so
// and ends with status 1: the probe asks again and gets the list.
TEST_F(RealWineProbeTest, AServerFolderNameStillBeingWrittenIsWaitedFor) {
    const QString name = realBottle->path() + QStringLiteral("/wineserver");
    QFile::remove(name);
    test::writeFile(name);
    // Any other mode makes Wine replace the file quietly, and nothing is tested.
    ASSERT_TRUE(QFile::setPermissions(name, QFileDevice::ReadOwner));

    const auto snapshot = probe();
    EXPECT_TRUE(snapshot.executables().contains(QStringLiteral("winedbg.exe")))
        << names(snapshot).toStdString();
    EXPECT_EQ(BottleLaunchMode::normalLaunch(snapshot), BottleLaunchMode::coldStart);
}

// A probe that is given up (its time-out, the program's end) ends the wine it started, and that
// wine must be the debugger itself. Wine runs a bare program name through its start.exe, which
// ties the program to itself only after starting it: ended in between, as a time-out on a busy
// machine can end it, it leaves a debugger in the bottle for good.
TEST_F(RealWineProbeTest, TheWineAProbeGivesUpIsTheDebuggerItself) {
    const QString debugger = QStringLiteral("C:\\windows\\system32\\winedbg.exe");
    // A debugger that never answers.
    realBottle->place(QStringLiteral("steam.exe"),
                      QStringLiteral("drive_c/windows/system32/winedbg.exe"));
    realBottle->preferNative(QStringLiteral("winedbg.exe"));

    qint64 started = 0;
    std::vector<pid_t> running;
    const WineProcessProbe::Wait untilTheDebuggerRuns = [&](QProcess& wine) {
        started = wine.processId();
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(probeBoundSeconds);
        while ((running = realBottle->running(debugger)).empty() &&
               std::chrono::steady_clock::now() < deadline)
            QThread::msleep(50);
        return false;
    };
    try {
        WineProcessProbe::read(test::RealWine::wine(), probeEnvironment(), q(home.temp()),
                               untilTheDebuggerRuns);
        ADD_FAILURE() << "a debugger that never answers was read";
    } catch (const WineProcessProbeError& error) {
        EXPECT_EQ(error.kind(), WineProcessProbeErrorKind::timedOut);
    }
    EXPECT_EQ(running, std::vector<pid_t>{pid_t(started)})
        << realBottle->describe(realBottle->processes()).toStdString();
}

TEST_F(RealWineProbeTest, AProgramWithAnAccentedNameDoesNotFailTheList) {
    const QString accented = QStringLiteral("Ünï.exe");
    realBottle->place(QStringLiteral("steam.exe"), QStringLiteral("drive_c/Tools/") + accented);
    realBottle->start(realBottle->path() + QStringLiteral("/drive_c/Tools/") + accented);
    realBottle->start(realBottle->steamExecutable());
    ASSERT_TRUE(runs(accented)) << realBottle->describe(realBottle->processes()).toStdString();

    const auto snapshot = probeUntil([](const auto& s) { return s.steamIsRunning(); });
    EXPECT_TRUE(snapshot.steamIsRunning()) << names(snapshot).toStdString();
    // The accented program is in the list under whatever name the code page gave it.
    EXPECT_TRUE(std::any_of(snapshot.executables().cbegin(), snapshot.executables().cend(),
                            [](const QString& name) {
                                return name.endsWith(QStringLiteral("n\uFFFD.exe")) ||
                                       name == QStringLiteral("ünï.exe");
                            }))
        << names(snapshot).toStdString();
    EXPECT_EQ(BottleLaunchMode::normalLaunch(snapshot), BottleLaunchMode::reuseSteam);
}

} // namespace
} // namespace hn
