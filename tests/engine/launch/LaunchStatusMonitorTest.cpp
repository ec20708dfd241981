/*
 * Checks when the monitor polling a launch's status file reports and when it stops. It ends in one
 * of three ways: it reads a valid status and sends it, it finds the attempt no longer current and
 * stops silently, or it is told that the script has ended and finds no valid status. The fixture
 * records both signals. Tests that need timer passes turn the Qt event loop, while the last one
 * calls the monitor directly.
 */
#include "engine/launch/LaunchStatusMonitor.h"

#include "support/QtEventLoop.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hn {
namespace {

using namespace std::chrono_literals;

// A monitor that looks every millisecond, over a status file the test writes.
class LaunchStatusMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::coreApplication();
        // Called for its side effect: it creates the Launches folder, without which writeStatus
        // could not open its file.
        files.writeScript("#!/bin/zsh");
        QObject::connect(&monitor, &LaunchStatusMonitor::statusRead,
                         [this](int c) { codes.push_back(c); });
        QObject::connect(&monitor, &LaunchStatusMonitor::endedWithoutStatus,
                         [this] { ++withoutStatus; });
    }

    // Each call replaces the earlier content, and the file is closed on return, so the whole
    // status is on disk by then.
    void writeStatus(const QByteArray& content) {
        QFile f(files.statusPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    void spinWhileActive() {
        test::spinUntil([this] { return !monitor.isActive(); });
    }

    // The order of these members matters: files needs the path of dir, and monitor needs files and
    // live. Destruction runs the other way, so the folder goes last.
    QTemporaryDir dir;
    LaunchFiles files{dir.path(), QUuid::createUuid()};
    bool live = true;
    LaunchStatusMonitor monitor{files, [this] { return live; }, 1ms};
    std::vector<int> codes;
    int withoutStatus = 0;
};

TEST_F(LaunchStatusMonitorTest, ReportsTheFirstValidStatusOnce) {
    monitor.start();
    writeStatus("");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(codes.empty());
    writeStatus(" 130 \n");
    spinWhileActive();
    // A second report would show up as a second element.
    EXPECT_EQ(codes, std::vector<int>{130});
    EXPECT_EQ(withoutStatus, 0);
}

TEST_F(LaunchStatusMonitorTest, EndsSilentlyOnceTheAttemptIsNoLongerCurrent) {
    writeStatus("0\n");
    // A valid status is already on disk, so empty codes prove that the check for a current attempt
    // comes before any report.
    live = false;
    monitor.start();
    spinWhileActive();
    EXPECT_FALSE(monitor.isActive());
    EXPECT_TRUE(codes.empty());
    monitor.scriptEnded();
    EXPECT_EQ(withoutStatus, 0);
}

TEST_F(LaunchStatusMonitorTest, AScriptThatEndedWithoutAValidStatusEndsTheAttempt) {
    struct Case {
        const char* name;
        std::optional<QByteArray> status;
        int withoutStatus;
    };
    const Case cases[] = {{"no status file", std::nullopt, 1},
                          {"empty status file", QByteArray(), 1},
                          {"broken status file", QByteArray("12ab"), 1},
                          {"valid status: left to the next pass", QByteArray("4\n"), 0}};
    for (const Case& c : cases) {
        // A fresh token gives each case its own status file, so none sees the file of the case
        // before it; the folder exists since SetUp.
        LaunchFiles own(dir.path(), QUuid::createUuid());
        if (c.status) {
            QFile f(own.statusPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.status);
        }
        // With an hour between passes, the outcome comes from scriptEnded and not from a timer.
        LaunchStatusMonitor m(
            own, [] { return true; }, 1h);
        int ended = 0;
        QObject::connect(&m, &LaunchStatusMonitor::endedWithoutStatus, [&] { ++ended; });
        m.start();
        m.scriptEnded();
        EXPECT_EQ(ended, c.withoutStatus) << c.name;
        // With "4\n" on disk the monitor has to stay active, since it is a later pass that reports
        // the 4.
        EXPECT_EQ(m.isActive(), c.withoutStatus == 0) << c.name;
    }
}

} // namespace
} // namespace hn
