#include "engine/probe/WineProcessProbe.h"

#include "engine/probe/WineProcessProbeError.h"
#include "platform/core/PlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>

namespace hn {
namespace {

// A fake CrossOver wine: a shell script that records how it was started and
// then does what the case asks. Builtins and absolute paths only, since the
// probe hands it no PATH unless the caller does.
class WineProcessProbeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(temporary()));
        PlatformPaths paths = PlatformPaths::current();
        saved = paths;
        paths.temporary = temporary();
        PlatformPaths::setCurrent(paths);
    }
    void TearDown() override { PlatformPaths::setCurrent(saved); }

    QString temporary() const { return root.filePath("tmp"); }
    QString record(const QString& name) const { return root.filePath(name); }

    QString writeWine(const QString& body) {
        const QString path = root.filePath("wine");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            ("#!/bin/sh\n"
             "echo $$ > '" +
             record("pid") +
             "'\n"
             "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
             record("args") +
             "'\n"
             "printf '%s|%s|%s\\n' \"$WINEDLLOVERRIDES\" \"$WINEPREFIX\" \"${HOME-unset}\" > '" +
             record("env") +
             "'\n"
             "out=$(/usr/bin/readlink /proc/$$/fd/1)\n"
             "/usr/bin/stat -c %a \"$out\" \"${out%/*}\" > '" +
             record("modes") + "'\n" + body)
                .toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QString readRecord(const QString& name) const {
        QFile file(record(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QStringList leftovers() const {
        return QDir(temporary()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    static QProcessEnvironment bottleEnvironment() {
        QProcessEnvironment env;
        env.insert("WINEPREFIX", "/bottles/Steam");
        env.insert("WINEDLLOVERRIDES", "caller=n");
        return env;
    }

    QTemporaryDir root;
    PlatformPaths saved;
};

const char* processList = "printf ' pid      threads  executable (all id:s are in hex)\\r\\n"
                          "0000000e 3        '\\''start.exe'\\''\\r\\n"
                          "00000020 41       \\\\_ '\\''C:\\\\Steam\\\\Steam.exe'\\''\\r\\n'\n";

struct OutcomeCase {
    const char* name;
    std::string body;
    std::optional<WineProcessProbeErrorKind> error; // none: a snapshot with steam
};

class Outcome : public WineProcessProbeTest, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcome, EndsAsExpectedAndLeavesNoFolder) {
    const auto& c = GetParam();
    const QString wine = writeWine(QString::fromStdString(c.body));
    try {
        auto snapshot = WineProcessProbe::read(wine, bottleEnvironment(), 0.5);
        EXPECT_FALSE(c.error) << "no error thrown";
        EXPECT_EQ(snapshot.executables(), (QSet<QString>{"start.exe", "steam.exe"}));
    } catch (const WineProcessProbeError& error) {
        ASSERT_TRUE(c.error) << error.what();
        EXPECT_EQ(error.kind(), *c.error);
    }
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(readRecord("modes"), "600\n700\n");
}

INSTANTIATE_TEST_SUITE_P(
    WineProcessProbe, Outcome,
    testing::Values(
        OutcomeCase{"CrlfList", processList, std::nullopt},
        OutcomeCase{"ListThenStatusOne", std::string(processList) + "exit 1\n",
                    WineProcessProbeErrorKind::failed},
        OutcomeCase{"KilledBySignal", "kill -KILL $$\n", WineProcessProbeErrorKind::failed},
        OutcomeCase{"NoList", "echo 'Wine cannot find the prefix'\n",
                    WineProcessProbeErrorKind::unrecognizedOutput},
        OutcomeCase{"PastTheTimeout", "exec /bin/sleep 30\n", WineProcessProbeErrorKind::timedOut}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WineProcessProbeTest, RunsWinedbgWithExactlyTheGivenEnvironment) {
    WineProcessProbe::read(writeWine(processList), bottleEnvironment());
    EXPECT_EQ(readRecord("args"), "winedbg\n--command\ninfo process\n");
    // The override replaces the caller's; nothing of the launcher's own
    // environment (HOME) leaks in.
    EXPECT_EQ(readRecord("env"), "winex11.drv=|/bottles/Steam|unset\n");
}

TEST_F(WineProcessProbeTest, ATimedOutWineIsReaped) {
    const QString wine = writeWine("trap '' TERM\nexec /bin/sleep 30\n");
    EXPECT_THROW(WineProcessProbe::read(wine, bottleEnvironment(), 0.2), WineProcessProbeError);
    const pid_t pid = readRecord("pid").trimmed().toInt();
    ASSERT_GT(pid, 0);
    // A zombie still answers signal 0; a reaped process does not exist.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(WineProcessProbeTest, SetUpFailuresArePassedOnAndCleanedUp) {
    EXPECT_THROW(WineProcessProbe::read(root.filePath("no-wine"), bottleEnvironment()),
                 std::runtime_error);
    EXPECT_EQ(leftovers(), QStringList());

    PlatformPaths paths = PlatformPaths::current();
    paths.temporary = root.filePath("missing");
    PlatformPaths::setCurrent(paths);
    EXPECT_THROW(WineProcessProbe::read(writeWine(processList), bottleEnvironment()),
                 std::system_error);
    EXPECT_FALSE(QFileInfo::exists(root.filePath("missing")));
}

} // namespace
} // namespace hn
