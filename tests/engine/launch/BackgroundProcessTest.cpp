/*
 * Runs a fake wineserver through BackgroundProcess and checks its arguments, environment, end
 * callback and reaping, then the immediate error for a program that does not exist.
 */
#include "engine/launch/BackgroundProcess.h"

#include "kit/TemporaryHome.h"
#include "support/QtEventLoop.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace hn {
namespace {

TEST(BackgroundProcess, ReportsTheEndWhateverTheStatusAndLeavesNoZombie) {
    test::coreApplication();
    testkit::TemporaryHome home;
    // The script records its own process id beside itself for the check below, and exits with 1 so
    // that a failing status must be reported as an end too.
    auto server = home.fakeProgram("wineserver",
                                   testkit::FakeScript::running("echo $$ > \"$0.pid\"; exit 1"));
    QProcessEnvironment env;
    env.insert("WINEPREFIX", "/b/Bottle");
    bool ended = false;
    const auto error = BackgroundProcess::start(QString::fromStdString(server.path().string()),
                                                {"-k"}, env, [&] { ended = true; });
    ASSERT_EQ(error, std::nullopt);
    ASSERT_TRUE(test::spinUntil([&] { return ended; }));
    ASSERT_EQ(server.invocationCount(), 1u);
    EXPECT_EQ(server.invocations()[0].arguments, std::vector<std::string>{"-k"});
    EXPECT_EQ(server.invocations()[0].environment.at("WINEPREFIX"), "/b/Bottle");
    QFile pidFile(QString::fromStdString(server.path().string()) + ".pid");
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const QString proc = "/proc/" + QString::fromLatin1(pidFile.readAll().trimmed());
    // On Linux a zombie keeps its /proc entry until its parent waits for it, so the entry's
    // disappearance shows that the child was reaped.
    EXPECT_TRUE(test::spinUntil([&] { return !QFileInfo::exists(proc); })) << proc.toStdString();
}

TEST(BackgroundProcess, AProgramThatCannotStartIsReportedAtOnce) {
    test::coreApplication();
    const auto error = BackgroundProcess::start("/nonexistent/wineserver", {"-k"}, {});
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
}

} // namespace
} // namespace hn
