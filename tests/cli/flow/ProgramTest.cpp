/*
 * Runs the command line program inside the test process through runProgram and checks its exit
 * status, both output streams and the order of its steps. The fixture builds a tool folder, a game
 * folder and a configuration home under one temporary root, and points the program's environment
 * at them. The update and starter steps are replaced by functions that append a word to one shared
 * list, and the fake starter appends to the same list. Output gathers over the runs of a test, so
 * a test with several runs expects the joined text, counts lines or cuts off what was there
 * before.
 */
#include "flow/Program.h"

#include "cli/CliTestSupport.h"
#include "kit/TemporaryDirectory.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;

// An output stream for the program, backed by a temporary file that vanishes when it is closed.
// Copying is deleted because the destructor closes the file, and two owners would close it twice.
class Stream {
public:
    Stream() : file_(std::tmpfile()) {}
    ~Stream() { std::fclose(file_); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    std::FILE* get() const { return file_; }
    // Returns everything written since the stream was made, not just what is new. The flush brings
    // buffered output into the file before it is read from the start. Reading on until fread gives
    // 0 leaves the position at the end of the file, so the next run's output is added after the
    // old text.
    std::string text() const {
        std::fflush(file_);
        std::rewind(file_);
        std::string all;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
            all.append(buffer, n);
        }
        return all;
    }

private:
    std::FILE* file_;
};

// Records "kill" or "run" where a real starter would act on processes, so no Wine is needed and
// the order of the calls can be compared.
class FakeStarter : public GameStarterInterface {
public:
    explicit FakeStarter(std::vector<std::string>& calls) : calls_(calls) {}
    void kill_active_procs() override { calls_.push_back("kill"); }
    void run() override { calls_.push_back("run"); }
    std::string runner_name() const override { return "Wine"; }

private:
    // Refers to the fixture's list, which has to outlive the starter; the entries thus mix with
    // those of the other steps in the order they happened.
    std::vector<std::string>& calls_;
};

// A tool folder as installed: RELEASE, the data folder with both JSON files and the injector.
class ProgramTest : public ::testing::Test {
protected:
    // Builds a folder that passes the program's start checks, so a test has to break just the one
    // thing it is about.
    ProgramTest() {
        for (const char* name : {"proton.json", "steamruntime.json"}) {
            // scriptdir() creates the folder as it is called, which copy_file needs, as it does
            // not make missing parent folders.
            fs::copy_file(test::dataFolder() + "/" + name, scriptdir() / name);
        }
        root.writeFile("tool/RELEASE", "1.2.3\n");
        root.writeFile("tool/haulnet_cli/haulnet-cli.exe", "MZ");
        root.writeFile("game/bin/win_x64/eurotrucks2.exe", "");
        environment.scriptdir = scriptdir().string();
        // HOME and XDG_CONFIG_HOME point under the temporary root, so the configuration is looked
        // for where configFile() says and not in the home of whoever runs the tests.
        environment.env = test::lookupIn({{"HOME", (root.path() / "home").string()},
                                          {"XDG_CONFIG_HOME", (root.path() / "config").string()}});
        environment.out = out.get();
        environment.err = err.get();
        environment.steps.update_mod = [this](Context&) { calls.push_back("update_mod"); };
        environment.steps.update_game = [this](Context&) { calls.push_back("update_game"); };
        // Notes "create" before handing out the starter, so a "kill" or "run" in the list comes
        // after the "create" it belongs to.
        environment.steps.createWineStarter = [this](Context&, ConfigFile&) {
            calls.push_back("create");
            return std::make_unique<FakeStarter>(calls);
        };
        // Answers yes without looking, so the tests do not depend on SDL2 being installed on the
        // machine.
        environment.steps.check_libsdl2 = [] { return true; };
    }
    // The root logger outlives the fixture. This body runs before the members are destroyed, so
    // the logger is reset while the error stream is still open.
    ~ProgramTest() override { Logger::root().reset(); }

    // Creates the folder on each call, which does nothing when it is already there.
    fs::path scriptdir() const {
        fs::create_directories(root.path() / "tool/haulnet_cli");
        return root.path() / "tool/haulnet_cli";
    }
    fs::path configFile() const { return root.path() / "config/haulnet-cli/haulnet-cli.conf"; }
    // Replaces the arguments but keeps the rest of the environment. The streams and the list of
    // calls carry over from one run to the next unless a test clears them.
    int run(std::vector<std::string> arguments) {
        environment.arguments = std::move(arguments);
        return runProgram(environment);
    }
    // Puts the Wine options ahead of the given arguments: launch({"start"}) gives -w -x
    // <root>/bottle -g <root>/game start.
    std::vector<std::string> launch(std::vector<std::string> extra = {}) const {
        std::vector<std::string> arguments = {"-w", "-x", (root.path() / "bottle").string(), "-g",
                                              (root.path() / "game").string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    }

    testkit::TemporaryDirectory root{"hn-program"};
    Stream out;
    Stream err;
    ProgramEnvironment environment;
    std::vector<std::string> calls;
};

TEST_F(ProgramTest, VersionNeedsNeitherConfigurationNorInjector) {
    // A configuration that cannot be parsed and a missing injector are both set up here, and
    // --version must still end with status 0.
    root.writeFile("config/haulnet-cli/haulnet-cli.conf", "broken\n[[[");
    fs::remove(scriptdir() / "haulnet-cli.exe");
    EXPECT_EQ(run({"--version"}), 0);
    EXPECT_EQ(out.text(), "1.2.3\n"); // not a checkout: no commit hash
    fs::remove(root.path() / "tool/RELEASE");
    EXPECT_EQ(run({"--version"}), 0);
    // The stream still holds the first answer, so the second run adds "unknown" after it.
    EXPECT_EQ(out.text(), "1.2.3\nunknown\n");
    EXPECT_TRUE(calls.empty());
}

// Starts the game three times, with no flag, with -v and with -vv, then counts the stage lines in
// the log of all three runs together.
TEST_F(ProgramTest, StageLinesFollowTheVerbosity) {
    const std::vector<std::tuple<std::vector<std::string>, bool, bool>> cases = {
        {{}, false, false}, {{"-v"}, false, true}, {{"-vv"}, true, true}};
    for (const auto& [verbosity, updating, starting] : cases) {
        auto arguments = launch(verbosity);
        arguments.insert(arguments.end(), {"start", "zelvor"});
        ASSERT_EQ(run(arguments), 0) << err.text();
    }
    const std::string log = err.text();
    auto count = [&](const std::string& line) {
        std::size_t n = 0;
        // The search goes on one character after the last match, and ends when find returns npos.
        for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
            ++n;
        }
        return n;
    };
    // The debug line shows with -vv alone, so once in three runs. The info line shows with -v and
    // -vv, so twice.
    EXPECT_EQ(count("** DEBUG **  Updating mod files\n"), 1u);
    EXPECT_EQ(count("** INFO **  Starting game\n"), 2u);
    // The steps are the same at each verbosity: three times update, create and run.
    EXPECT_EQ(calls, (std::vector<std::string>{"update_mod", "create", "run", "update_mod",
                                               "create", "run", "update_mod", "create", "run"}));
}

TEST_F(ProgramTest, ActionsRunTheirStepsInOrder) {
    // The game name decides whether the mod is updated: "kill zelvor" runs update_mod first, while
    // "kill ets2" goes straight to the starter. In "ustart" the game update comes before the mod
    // update, and a plain "update" makes no starter.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
        {{"kill", "zelvor"}, {"update_mod", "create", "kill"}},
        {{"kill", "ets2"}, {"create", "kill"}},
        {{"-n", "me", "update", "ats"}, {"update_game"}},
        {{"-n", "me", "ustart", "dravik"}, {"update_game", "update_mod", "create", "run"}},
    };
    for (const auto& [action, expected] : cases) {
        calls.clear();
        EXPECT_EQ(run(launch(action)), 0) << err.text();
        EXPECT_EQ(calls, expected) << action.back();
    }
}

// Each row breaks one thing, runs the program and expects status 1 with its message. The folder is
// mended at the end of each round, so the rows do not affect one another.
TEST_F(ProgramTest, FailuresEndWithStatusOneAndTheirMessage) {
    struct Row {
        const char* what;
        std::function<void()> arrange;
        std::vector<std::string> arguments;
        // Looked for anywhere in the text of the run, so other lines may come before it.
        std::string messageStart;
    };
    const std::vector<Row> rows = {
        {"missing injector", [&] { fs::remove(scriptdir() / "haulnet-cli.exe"); },
         launch({"--self-update"}),
         "DLL inject program (\"" + (scriptdir() / "haulnet-cli.exe").string() +
             "\") is missing.\n\n"},
        {"broken configuration",
         [&] {
             root.writeFile("config/haulnet-cli/haulnet-cli.conf",
                            "[zelvor]\nflatpak-steam = maybe\n");
         },
         launch({"start"}),
         "Invalid configuration found in " + configFile().string() +
             ":\n  Name: flatpak-steam\n  Error: Not a boolean: maybe\n"},
        {"both runners", [] {}, {"-p", "-w"}, "Start/update with Proton (-p) or Wine (-w)?\n"},
        {"no SDL2", [&] { environment.steps.check_libsdl2 = [] { return false; }; },
         launch({"start"}), "SDL2 was not found on your system.\n"},
        {"missing data file",
         [&] { fs::remove(scriptdir() / "proton.json"); },
         {"--version"},
         "Failed to load proton.json: [Errno 2] No such file or directory"},
    };
    for (const auto& row : rows) {
        calls.clear();
        row.arrange();
        // The error stream keeps the messages of earlier rows; its length before the run marks
        // where this row's text begins.
        const std::string before = err.text();
        EXPECT_EQ(run(row.arguments), 1) << row.what;
        const std::string message = err.text().substr(before.size());
        EXPECT_NE(message.find(row.messageStart), std::string::npos) << row.what << ":\n"
                                                                     << message;
        // The failures must come before any step has run. The SDL2 row is excused, as steps may
        // already have run by the time that check is made.
        EXPECT_TRUE(calls.empty() || row.messageStart.find("SDL2") == 0) << row.what;
        // Undoes whatever the row did. skip_existing leaves proton.json alone when the row had not
        // removed it, and removing a configuration file that is not there is no error.
        fs::copy_file(test::dataFolder() + "/proton.json", scriptdir() / "proton.json",
                      fs::copy_options::skip_existing);
        root.writeFile("tool/haulnet_cli/haulnet-cli.exe", "MZ");
        fs::remove(configFile());
        environment.steps.check_libsdl2 = [] { return true; };
    }
}

TEST_F(ProgramTest, ProtonWithoutAVersionFileEndsWithStatusOneAndSaysWhatToDo) {
    // The Proton folder gets its script but no version file, which is what the run must stumble
    // over.
    root.writeFile("proton/proton", "#!/usr/bin/env python3\n");
    const std::string protondir = (root.path() / "proton").string();
    EXPECT_EQ(run({"-p", "-g", (root.path() / "game").string(), "-o", protondir,
                   "--disable-steamruntime", "kill", "zelvor"}),
              1);
    EXPECT_NE(err.text().find("Failed to read the Proton version from " + protondir +
                              "/version: No such file or directory\nUpdate the game to install "
                              "Proton, or choose a Proton folder with \"--protondir\".\n"),
              std::string::npos)
        << err.text();
    // The mod was already updated when the version was read, but no starter had been made.
    EXPECT_EQ(calls, std::vector<std::string>{"update_mod"});
}

// A command line that cannot be parsed ends with 2, unlike the failures above, which end with 1.
// Its usage text goes to the error stream, while the text asked for with --help goes to the
// output.
TEST_F(ProgramTest, MalformedCommandLineEndsWithStatusTwo) {
    EXPECT_EQ(run({"--gamedir"}), 2);
    const std::string text = err.text();
    EXPECT_EQ(text.rfind("usage: haulnet-cli ", 0), 0u);
    EXPECT_NE(text.find("\nhaulnet-cli: error: argument -g/--gamedir: expected one argument\n"),
              std::string::npos);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.text().find("Proton AppID list:\n"), std::string::npos);
}

// Arguments are taken from left to right. In the first run -h comes first and what follows it
// raises no error; in the second the bad game name comes before -h, so the error wins and no help
// is printed.
TEST_F(ProgramTest, HelpEndsTheCommandLineWhereItStands) {
    EXPECT_EQ(run({"-h", "-r", "vulkan"}), 0);
    EXPECT_EQ(out.text().rfind("usage: haulnet-cli ", 0), 0u);
    EXPECT_EQ(err.text(), "");
    const std::string help = out.text();
    EXPECT_EQ(run({"start", "bogus", "-h"}), 2);
    EXPECT_NE(err.text().find("\nhaulnet-cli: error: argument game: invalid choice: 'bogus' "),
              std::string::npos);
    EXPECT_EQ(out.text(), help); // no second help
}

// The configuration names a log file, but an empty value on the command line overrides it. The old
// content must survive, which shows that the file was not even emptied.
TEST_F(ProgramTest, AnEmptyLogFileOptionMeansNoLogFile) {
    const fs::path logFile = root.writeFile("cli.log", "old run\n");
    root.writeFile("config/haulnet-cli/haulnet-cli.conf",
                   "[zelvor]\nlog-file = " + logFile.string() + "\n");
    for (const char* option : {"-l=", "--logfile="}) {
        ASSERT_EQ(run(launch({"-v", option, "start"})), 0) << option << err.text();
        EXPECT_EQ(test::readFile(logFile), "old run\n") << option;
        EXPECT_NE(err.text().find("** INFO **  Log file: <empty> (Command line option)\n"),
                  std::string::npos)
            << option;
    }
}

// Without the option the configured file is used: its old lines are gone and the new run's lines
// are in it. The line that names the log file appears on the error stream but not in the file
// itself.
TEST_F(ProgramTest, LogFileStartsEmptyAndSkipsItsOwnSettingLine) {
    const fs::path logFile = root.writeFile("cli.log", "old run\n");
    root.writeFile("config/haulnet-cli/haulnet-cli.conf",
                   "[zelvor]\nlog-file = " + logFile.string() + "\n");
    ASSERT_EQ(run(launch({"-v", "start"})), 0) << err.text();
    const std::string logged = test::readFile(logFile);
    EXPECT_EQ(logged.find("old run"), std::string::npos);
    EXPECT_EQ(logged.find("Log file:"), std::string::npos);
    EXPECT_NE(
        err.text().find("** INFO **  Log file: " + logFile.string() + " (Configuration file)\n"),
        std::string::npos);
    EXPECT_NE(logged.find("** INFO **  Game directory: "), std::string::npos);
    EXPECT_NE(logged.find("** INFO **  Starting game\n"), std::string::npos);
}

} // namespace
} // namespace hn::cli
