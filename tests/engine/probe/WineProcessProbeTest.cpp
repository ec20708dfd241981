#include "engine/probe/WineProcessProbe.h"

#include "engine/probe/WineProcessProbeError.h"
#include "kit/FileSizeLimit.h"
#include "kit/TemporaryHome.h"
#include "support/QtWarnings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <future>
#include <gtest/gtest.h>
#include <optional>

namespace hn {
namespace {

using testkit::FakeAnswer;
using testkit::FakeScript;

const std::string processList = " pid      threads  executable (all id:s are in hex)\r\n"
                                "0000000e 3        'start.exe'\r\n"
                                "00000020 41       \\_ 'C:\\Steam\\Steam.exe'\r\n";

const std::string lostRaceMessage =
    "wine: fixed a temporary directory error, please try running the same command again";

// A temporary home whose temporary folder the probe uses, and a fake
// CrossOver wine in its bin folder.
class WineProcessProbeTest : public testing::Test {
protected:
    QString temporary() const { return QString::fromStdString(home.temp().string()); }

    QString record(const char* name) const {
        return QString::fromStdString((home.root() / name).string());
    }
    QString readRecord(const char* name) const {
        QFile file(record(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Every run also notes its pid and the modes of its output file and of that file's folder,
    // and then leaves the record "noted".
    testkit::FakeProgram wine(FakeAnswer answer) {
        answer.shellBody = "echo $$ > '" + record("pid").toStdString() +
                           "'\n"
                           "out=$(readlink /proc/$$/fd/1)\n"
                           "stat -c %a \"$out\" \"${out%/*}\" > '" +
                           record("modes").toStdString() + "'\n: > '" +
                           record("noted").toStdString() + "'\n" + answer.shellBody;
        return home.fakeProgram("wine", FakeScript{answer, {}});
    }

    // A clock for the probe that says the time is up as soon as the fake has left the record
    // `name`, however long a busy machine took to get the fake that far; a wine that ends
    // before that has ended in time. The bound only keeps a broken fake from hanging the test.
    WineProcessProbe::Wait timeUpOnceRecorded(const char* name) const {
        return [path = record(name)](QProcess& wine) {
            const QDeadlineTimer bound(std::chrono::minutes(1));
            while (!QFileInfo::exists(path) && !bound.hasExpired()) {
                if (wine.waitForFinished(20))
                    return true;
            }
            return false;
        };
    }
    // A wine that loses the race for the bottle's server folder on its first `lostRaces` runs,
    // as Debian's Wine reports it, and lists the processes on every later run.
    testkit::FakeProgram wineLosingTheRace(int lostRaces, const std::string& before = {}) {
        QFile list(record("list"));
        EXPECT_TRUE(list.open(QIODevice::WriteOnly) &&
                    list.write(processList.data(), qint64(processList.size())) ==
                        qint64(processList.size()));
        const std::string runs = "'" + record("runs").toStdString() + "'";
        return wine({.shellBody = before + "n=$(cat " + runs + " 2>/dev/null || echo 0)\n" +
                                  "echo $((n + 1)) > " + runs + "\nif [ \"$n\" -lt " +
                                  std::to_string(lostRaces) + " ]; then\n  echo '" +
                                  lostRaceMessage + "' >&2\n  exit 1\nfi\ncat '" +
                                  record("list").toStdString() + "'"});
    }

    QString winePath() const {
        return QString::fromStdString((home.binFolder() / "wine").string());
    }

    QStringList leftovers() const {
        return QDir(QString::fromStdString(home.temp().string()))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    static QProcessEnvironment bottleEnvironment() {
        QProcessEnvironment env;
        env.insert("PATH", "/usr/bin:/bin");
        env.insert("WINEPREFIX", "/bottles/Steam");
        env.insert("WINEDLLOVERRIDES", "caller=n");
        return env;
    }

    testkit::TemporaryHome home;
};

// Long enough for any machine to run a fake that ends by itself: only a hung probe waits for it.
constexpr double patientSeconds = 120;

struct OutcomeCase {
    const char* name;
    FakeAnswer answer;
    std::optional<WineProcessProbeErrorKind> error; // none: a snapshot with Steam
    // The time is up once the fake has noted itself; otherwise after `patientSeconds`.
    bool stalls = false;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) {
    *out << c.name;
}

class Outcome : public WineProcessProbeTest, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcome, EndsAsExpectedAfterOneRunAndLeavesNoFolder) {
    const auto& c = GetParam();
    auto fake = wine(c.answer);
    try {
        auto snapshot = c.stalls ? WineProcessProbe::read(winePath(), bottleEnvironment(),
                                                          temporary(), timeUpOnceRecorded("noted"))
                                 : WineProcessProbe::read(winePath(), bottleEnvironment(),
                                                          temporary(), patientSeconds);
        EXPECT_FALSE(c.error) << "no error thrown";
        EXPECT_EQ(snapshot.executables(), (QSet<QString>{"start.exe", "steam.exe"}));
    } catch (const WineProcessProbeError& error) {
        ASSERT_TRUE(c.error) << error.what();
        EXPECT_EQ(error.kind(), *c.error);
    }
    EXPECT_EQ(fake.invocationCount(), 1u);
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(readRecord("modes"), "600\n700\n");
}

INSTANTIATE_TEST_SUITE_P(
    WineProcessProbe, Outcome,
    testing::Values(OutcomeCase{"CrlfList", {.standardOutput = processList}, std::nullopt},
                    OutcomeCase{"ListThenStatusOne",
                                {.standardOutput = processList, .exitStatus = 1},
                                WineProcessProbeErrorKind::failed},
                    OutcomeCase{"KilledBySignal",
                                {.standardOutput = processList, .shellBody = "kill -KILL $$"},
                                WineProcessProbeErrorKind::failed},
                    OutcomeCase{"NotOwned",
                                {.standardError = "wine: '/bottles/Steam' is not owned by you\n",
                                 .exitStatus = 1},
                                WineProcessProbeErrorKind::failed},
                    OutcomeCase{"NoList",
                                {.standardOutput = "Wine cannot find the prefix\n"},
                                WineProcessProbeErrorKind::unrecognizedOutput},
                    OutcomeCase{"PastTheTimeout",
                                {.standardOutput = processList, .shellBody = "sleep 30"},
                                WineProcessProbeErrorKind::timedOut,
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

struct RaceCase {
    const char* name;
    int lostRaces;
    std::optional<WineProcessProbeErrorKind> error; // none: a snapshot with Steam
    std::size_t runs;
};

void PrintTo(const RaceCase& c, std::ostream* out) {
    *out << c.name;
}

class LostRace : public WineProcessProbeTest, public testing::WithParamInterface<RaceCase> {};

TEST_P(LostRace, IsTriedAgainUpToThreeTimes) {
    const auto& c = GetParam();
    auto fake = wineLosingTheRace(c.lostRaces);
    try {
        auto snapshot =
            WineProcessProbe::read(winePath(), bottleEnvironment(), temporary(), patientSeconds);
        EXPECT_FALSE(c.error) << "no error thrown";
        EXPECT_EQ(snapshot.executables(), (QSet<QString>{"start.exe", "steam.exe"}));
    } catch (const WineProcessProbeError& error) {
        ASSERT_TRUE(c.error) << error.what();
        EXPECT_EQ(error.kind(), *c.error);
    }
    EXPECT_EQ(fake.invocationCount(), c.runs);
    EXPECT_EQ(leftovers(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(WineProcessProbe, LostRace,
                         testing::Values(RaceCase{"OnceThenLists", 1, std::nullopt, 2},
                                         RaceCase{"TwiceThenLists", 2, std::nullopt, 3},
                                         RaceCase{"EveryTime", 1000,
                                                  WineProcessProbeErrorKind::failed, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WineProcessProbeTest, AllTriesShareTheOneTimeOut) {
    // Each run takes at least 0.8 s: after two runs and a pause, less than the pause is left of
    // 2 s, so a third run would mean that each try had a time-out of its own. A slower machine
    // only makes fewer runs.
    auto fake = wineLosingTheRace(1000, "sleep 0.8\n");
    EXPECT_THROW(WineProcessProbe::read(winePath(), bottleEnvironment(), temporary(), 2.0),
                 WineProcessProbeError);
    EXPECT_LE(fake.invocationCount(), 2u);
    EXPECT_EQ(leftovers(), QStringList());
}

// A bottle's environment can turn Wine's tracing on, which floods the error stream during the
// probe; only its start is read, and only that is kept: here no file of the probe may grow past
// 1 MiB, and the tracing wine still lists the processes and loses its race once.
TEST_F(WineProcessProbeTest, OnlyTheStartOfTheErrorStreamIsKept) {
    const testkit::FileSizeLimit limit(1 << 20);
    QFile list(record("list"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(processList.data(), qint64(processList.size()));
    list.close();
    const std::string runs = "'" + record("runs").toStdString() + "'";
    const std::string trace = "head -c 33554432 /dev/zero | tr '\\0' t >&2 || exit 3\n";
    auto fake =
        wine({.shellBody = "n=$(cat " + runs + " 2>/dev/null || echo 0)\necho $((n + 1)) > " +
                           runs + "\nif [ \"$n\" -lt 1 ]; then\n  echo '" + lostRaceMessage +
                           "' >&2\n  " + trace + "  exit 1\nfi\n" + trace + "cat '" +
                           record("list").toStdString() + "'"});
    const auto snapshot =
        WineProcessProbe::read(winePath(), bottleEnvironment(), temporary(), patientSeconds);
    EXPECT_EQ(snapshot.executables(), (QSet<QString>{"start.exe", "steam.exe"}));
    EXPECT_EQ(fake.invocationCount(), 2u);
    EXPECT_EQ(limit.modesAtTheLimit(), std::vector<mode_t>{});
    EXPECT_EQ(leftovers(), QStringList());
}

// A wine that ends by itself has ended in time; the bound only keeps a broken fake from hanging
// the test.
bool untilItEnds(QProcess& wine) {
    return wine.waitForFinished(60 * 1000);
}

// Another try waits a pause first, so with less than that left of the time-out it could only
// end in the time-out: the race lost is reported as it is, after the one run.
TEST_F(WineProcessProbeTest, ALostRaceIsNotTriedAgainWithLessThanThePauseLeft) {
    auto fake = wineLosingTheRace(1000);
    for (const auto left : {std::chrono::milliseconds(0), std::chrono::milliseconds(200)}) {
        SCOPED_TRACE(left.count());
        fake.clearInvocations();
        try {
            WineProcessProbe::read(winePath(), bottleEnvironment(), temporary(), untilItEnds,
                                   QDeadlineTimer(left));
            ADD_FAILURE() << "no error thrown";
        } catch (const WineProcessProbeError& error) {
            EXPECT_EQ(error.kind(), WineProcessProbeErrorKind::failed);
        }
        EXPECT_EQ(fake.invocationCount(), 1u);
        EXPECT_EQ(leftovers(), QStringList());
    }
}

TEST_F(WineProcessProbeTest, ATryAfterALostRaceGetsOnlyWhatIsLeftOfTheTimeOut) {
    // Each run takes 2.5 s: after the first one and the pause, less than 1.25 s is left of 4 s,
    // so the second run, which would list the processes, is past the time-out. With a time-out
    // of its own it would list them.
    auto fake = wineLosingTheRace(1, "sleep 2.5\n");
    EXPECT_THROW(WineProcessProbe::read(winePath(), bottleEnvironment(), temporary(), 4.0),
                 WineProcessProbeError);
    EXPECT_EQ(leftovers(), QStringList());
}

// The time ran out just as wine ended: what it listed is taken.
TEST_F(WineProcessProbeTest, AWineThatEndedAsTheTimeRanOutIsStillRead) {
    wine({.standardOutput = processList});
    const WineProcessProbe::Wait endedJustTooLate = [](QProcess& wine) {
        wine.waitForFinished(60 * 1000);
        return false;
    };
    const auto snapshot =
        WineProcessProbe::read(winePath(), bottleEnvironment(), temporary(), endedJustTooLate);
    EXPECT_EQ(snapshot.executables(), (QSet<QString>{"start.exe", "steam.exe"}));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(WineProcessProbeTest, RunsWinedbgWithExactlyTheGivenEnvironment) {
    auto fake = wine({.standardOutput = processList});
    WineProcessProbe::read(winePath(), bottleEnvironment(), temporary(), patientSeconds);
    const auto runs = fake.invocations();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{"C:\\windows\\system32\\winedbg.exe",
                                                           "--command", "info process"}));
    // The override replaces the caller's; nothing of the launcher's own
    // environment leaks in.
    EXPECT_EQ(runs[0].environment, (std::map<std::string, std::string>{
                                       {"PATH", "/usr/bin:/bin"},
                                       {"WINEPREFIX", "/bottles/Steam"},
                                       {"WINEDLLOVERRIDES", "winex11.drv="},
                                   }));
}

TEST_F(WineProcessProbeTest, ANameInTheWindowsCodePageLeavesTheListReadable) {
    // winedbg prints names in the Windows code page: "Ünï" is DC 6E EF there, and the
    // closing quote right after the stray lead byte must survive the decoding.
    wine({.standardOutput = processList + "00000031 1        'C:\\Tools\\\xDCn\xEF'\r\n"});
    const auto snapshot =
        WineProcessProbe::read(winePath(), bottleEnvironment(), temporary(), patientSeconds);
    EXPECT_EQ(snapshot.executables(),
              (QSet<QString>{"start.exe", "steam.exe", QString::fromUtf16(u"\uFFFDn\uFFFD")}));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(WineProcessProbeTest, ATimedOutWineThatIgnoresTerminateIsKilledAndReaped) {
    wine({.standardOutput = processList,
          .shellBody =
              "trap '' TERM\n: > '" + record("trapped").toStdString() + "'\nexec sleep 30"});
    // The time is up once the trap is set: a probe that gave up before tests nothing.
    EXPECT_THROW(WineProcessProbe::read(winePath(), bottleEnvironment(), temporary(),
                                        timeUpOnceRecorded("trapped")),
                 WineProcessProbeError);
    const pid_t pid = readRecord("pid").trimmed().toInt();
    ASSERT_GT(pid, 0);
    // A zombie still answers signal 0; a reaped process does not exist.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(leftovers(), QStringList());
}

// Whoever started the probe goes (the program quits): the probe ends at once, long before its
// time-out, with wine killed and reaped, even one that ignores SIGTERM.
TEST_F(WineProcessProbeTest, AStoppedProbeKillsAndReapsItsWineAndEndsAsStopped) {
    wine({.standardOutput = processList,
          .shellBody =
              "trap '' TERM\n: > '" + record("trapped").toStdString() + "'\nexec sleep 600"});
    const test::QtWarnings warnings;
    auto stop = std::make_shared<WineProcessProbe::Stop>();
    std::future<BottleProcessSnapshot> probe = std::async(std::launch::async, [this, stop] {
        return WineProcessProbe::read(winePath(), bottleEnvironment(), temporary(), 600, stop);
    });
    const QDeadlineTimer bound(std::chrono::minutes(1));
    while (!QFileInfo::exists(record("trapped")) && !bound.hasExpired())
        QThread::msleep(10);
    ASSERT_TRUE(QFileInfo::exists(record("trapped")));

    stop->requested = true;
    try {
        probe.get();
        ADD_FAILURE() << "no error thrown";
    } catch (const WineProcessProbeError& error) {
        EXPECT_EQ(error.kind(), WineProcessProbeErrorKind::stopped);
    }
    const pid_t pid = readRecord("pid").trimmed().toInt();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(warnings.text(), ""); // no wine left to its QProcess
}

TEST_F(WineProcessProbeTest, SetUpFailuresArePassedOnAndCleanedUp) {
    EXPECT_THROW(WineProcessProbe::read(record("no-wine"), bottleEnvironment(), temporary()),
                 std::runtime_error);
    EXPECT_EQ(leftovers(), QStringList());

    wine({.standardOutput = processList});
    EXPECT_THROW(WineProcessProbe::read(winePath(), bottleEnvironment(), record("missing")),
                 std::system_error);
    EXPECT_FALSE(QFileInfo::exists(record("missing")));
}

} // namespace
} // namespace hn
