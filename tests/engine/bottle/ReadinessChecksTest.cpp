/*
 * Checks the five readiness rows against described machines: Wine, bottle, Steam, game, and the
 * command line tool with its injector. Each parameter says which files exist; inputs() creates
 * them in a temporary folder and returns the matching paths, and the single parameterised test
 * evaluates those and compares the rows, the summary functions and the texts. The order of the
 * rows matters, because the first one that fails decides which issue is reported.
 */
#include "engine/bottle/ReadinessChecks.h"

#include "engine/l10n/L.h"
#include "platform/core/MemoryUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

namespace hn {
namespace {

// Separates a file that is absent from one that is there but cannot be run: both fail the row, but
// with different detail texts.
enum class Wine { missing, notExecutable, ok };

// One described machine and the expected outcome. The fields are filled by position and six
// neighbouring ones are plain booleans, so a new field or a changed order means going through all
// the machines below.
struct Machine {
    const char* name;
    Wine wine;
    bool bottleSelected;
    bool configuration;
    bool steam;
    bool game;
    bool cliExecutable;
    bool injector;
    // Expected state of the rows in display order: Wine, bottle, Steam, game, tool with injector.
    std::array<bool, 5> ok;
    // The issue of the first failing row; unexpected stands for a machine with nothing missing.
    LaunchIssue missing;
};

// Test listings show a machine by its name, not by its bytes.
void PrintTo(const Machine& m, std::ostream* out) { *out << m.name; }

class Readiness : public testing::TestWithParam<Machine> {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        // Gives each test an empty in-memory settings store, so code that reads the standard
        // settings does not see those saved on this computer or left by an earlier test.
        UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>());
    }

    // Creates an empty file along with its parent folders and returns its full path. Use it once
    // per path: the file ends up without write permission, so an ordinary user could not open it
    // for writing again.
    QString make(const QString& relative, bool executable = false) const {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The permissions are set exactly, not added to. Steam, the game and the injector are made
        // without the execute bit and their rows still pass, while Wine and the tool fail without
        // it.
        file.setPermissions(executable ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
        return path;
    }

    // Has a side effect besides building the inputs: it creates the machine's files below root.
    // Call it once per test, on a fresh folder. For a selected bottle, the paths are filled in
    // even when their files are absent, so evaluate() has to notice the absence itself.
    ReadinessChecks::Inputs inputs(const Machine& m) const {
        ReadinessChecks::Inputs in;
        in.winePath = root.filePath("cx/wine");
        if (m.wine != Wine::missing)
            make("cx/wine", m.wine == Wine::ok);
        // No selection is an empty path, which is a different case from a selected folder without
        // its configuration file.
        in.bottlePath = m.bottleSelected ? root.filePath("Bottles/Steam") : QString();
        if (m.configuration)
            make("Bottles/Steam/cxbottle.conf");
        in.steamPath = m.bottleSelected ? root.filePath("Bottles/Steam/steam.exe") : QString();
        if (m.steam)
            make("Bottles/Steam/steam.exe");
        in.game = GameKind::ats;
        in.gameExecutablePath = root.filePath("game/amtrucks.exe");
        if (m.game)
            make("game/amtrucks.exe");
        // The tool's file is created on each machine and just its execute bit varies, whereas the
        // injector may be absent altogether.
        in.cliPath = make("CLI/haulnet-cli", m.cliExecutable);
        in.injectorPath = root.filePath("CLI/injector.exe");
        if (m.injector)
            make("CLI/injector.exe");
        return in;
    }

    QTemporaryDir root;
};

TEST_P(Readiness, RowsAndFirstMissingFollowTheMachine) {
    const Machine& m = GetParam();
    const auto checks = ReadinessChecks::evaluate(inputs(m));
    // Must be an ASSERT, because the indexing below needs all five rows to be there.
    ASSERT_EQ(checks.size(), 5);
    // The index counts from 0, but the failure message counts rows from 1.
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(checks[row].ok(), m.ok[row]) << "row " << row + 1;
    EXPECT_EQ(ReadinessChecks::allOk(checks), m.missing == LaunchIssue::unexpected);
    // With several rows failing, the earliest wins: NoWineNoBottle fails rows 1 to 4 and reports
    // crossover, and BottleAndGameMissing fails rows 2 and 4 and reports bottle.
    EXPECT_EQ(ReadinessChecks::firstMissing(checks), m.missing);

    // The details follow what exists, which is not always what is ok.
    EXPECT_EQ(checks[0].detail(),
              m.wine == Wine::missing ? L("CrossOver nem található") : L("Elérhető"));
    // The text is the selected folder's name. In BottleAndGameMissing the configuration file is
    // absent, so the row fails and still shows Steam.
    EXPECT_EQ(checks[1].detail(), m.bottleSelected ? QString("Steam") : L("Nincs kiválasztva"));
    // Depends on the injector alone: when the tool cannot run but the injector is there, the row
    // fails and the text still says that all is built in.
    EXPECT_EQ(checks[4].detail(),
              m.injector ? L("Teljesen beépítve") : L("A beépített CLI sérült"));
    // The game row takes its title from the chosen game, which inputs() sets to American Truck
    // Simulator.
    EXPECT_EQ(checks[3].title(), "American Truck Simulator");
}

constexpr std::array<bool, 5> allOk{true, true, true, true, true};

// The booleans read bottle selected, configuration, Steam, game, tool executable, injector.
// NoSteam has true, true, false, true, true, true, so just the third row fails and the issue is
// steam. The lambda at the end turns the name into the test's suffix, so names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(ReadinessChecks, Readiness,
                         testing::Values(Machine{"Ready", Wine::ok, true, true, true, true, true,
                                                 true, allOk, LaunchIssue::unexpected},
                                         Machine{"WineNotExecutable",
                                                 Wine::notExecutable,
                                                 true,
                                                 true,
                                                 true,
                                                 true,
                                                 true,
                                                 true,
                                                 {false, true, true, true, true},
                                                 LaunchIssue::crossover},
                                         Machine{"NoBottleSelected",
                                                 Wine::ok,
                                                 false,
                                                 false,
                                                 false,
                                                 true,
                                                 true,
                                                 true,
                                                 {true, false, false, true, true},
                                                 LaunchIssue::bottle},
                                         Machine{"NoWineNoBottle",
                                                 Wine::missing,
                                                 false,
                                                 false,
                                                 false,
                                                 false,
                                                 true,
                                                 true,
                                                 {false, false, false, false, true},
                                                 LaunchIssue::crossover},
                                         Machine{"BottleAndGameMissing",
                                                 Wine::ok,
                                                 true,
                                                 false,
                                                 true,
                                                 false,
                                                 true,
                                                 true,
                                                 {true, false, true, false, true},
                                                 LaunchIssue::bottle},
                                         Machine{"NoSteam",
                                                 Wine::ok,
                                                 true,
                                                 true,
                                                 false,
                                                 true,
                                                 true,
                                                 true,
                                                 {true, true, false, true, true},
                                                 LaunchIssue::steam},
                                         Machine{"InjectorBesideAToolThatCannotRun",
                                                 Wine::ok,
                                                 true,
                                                 true,
                                                 true,
                                                 true,
                                                 false,
                                                 true,
                                                 {true, true, true, true, false},
                                                 LaunchIssue::cli},
                                         Machine{"NoInjector",
                                                 Wine::ok,
                                                 true,
                                                 true,
                                                 true,
                                                 true,
                                                 true,
                                                 false,
                                                 {true, true, true, true, false},
                                                 LaunchIssue::cli}),
                         [](const auto& info) { return std::string(info.param.name); });

// Even default inputs give rows, and their ids are new on each evaluation, so an id cannot be used
// to find the same row in a later result.
TEST(ReadinessChecks, EveryEvaluationMakesNewRows) {
    UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>());
    const auto first = ReadinessChecks::evaluate({});
    const auto second = ReadinessChecks::evaluate({});
    EXPECT_NE(first[0].id(), second[0].id());
    EXPECT_FALSE(first[0].id().isNull());
}

} // namespace
} // namespace hn
