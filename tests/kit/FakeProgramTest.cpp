/*
 * Starts fake programs as real child processes and compares what they printed, how they ended and
 * what they recorded with what was scripted. start() spawns a child whose output goes to files,
 * finish() waits for it and reads those files back, and the fixture's run() joins the two with a
 * fresh output folder for each call. Tests that must act while the child is alive, or that need
 * another program or environment, call start() and finish() themselves. The last two tests cover
 * the temporary folders the fakes live in.
 */
#include "kit/FakeProgram.h"

#include "kit/TemporaryHome.h"

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

namespace hn::testkit {
namespace {

// The status is kept undecoded so that a test can tell a normal exit from death by a signal. Take
// it apart with WIFEXITED and WEXITSTATUS, or WIFSIGNALED and WTERMSIG; on Linux `exit 7` appears
// here as 7 * 256 = 1792.
struct Outcome {
    std::string standardOutput;
    std::string standardError;
    int status = -1; // the raw wait status
};

// Builds the null-terminated array that posix_spawn expects for argv and envp. The pointers lead
// into the strings of `texts` themselves, so that vector must outlive the result and stay
// unchanged while it is in use.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

// Binary mode and stream-buffer iterators keep every byte, blanks and NULs included. A file that
// cannot be opened reads as an empty string.
std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts `program` with exactly these arguments, environment and working directory; its output
// goes to files in `outputFolder`.
pid_t start(const std::filesystem::path& program, std::vector<std::string> arguments,
            std::vector<std::string> environment, const std::filesystem::path& directory,
            const std::filesystem::path& outputFolder) {
    // By convention argv[0] names the program, so callers pass only what follows it.
    arguments.insert(arguments.begin(), program.string());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions are carried out in the child, in the order they were added, before the
    // program is executed. Descriptors 1 and 2 are thus already redirected when the script starts,
    // and the test's own output is untouched.
    posix_spawn_file_actions_addopen(&actions, 1, (outputFolder / "out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (outputFolder / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno. The temporary pointer arrays
    // last until the end of this statement, and the strings behind them are this function's own
    // parameters.
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr,
                                  pointers(arguments).data(), pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw std::runtime_error("posix_spawn " + program.string() + ": " + strerror(error));
    }
    return pid;
}

// Waits before reading, so the output of the program is complete by then. Pass the same
// `outputFolder` as to start(), and call it once per child, since the wait reaps the process.
Outcome finish(pid_t pid, const std::filesystem::path& outputFolder) {
    Outcome outcome;
    waitpid(pid, &outcome.status, 0);
    outcome.standardOutput = slurp(outputFolder / "out");
    outcome.standardError = slurp(outputFolder / "err");
    return outcome;
}

// googletest creates a new fixture object for each test, so each starts with its own home and no
// records from another.
class FakeProgramTest : public ::testing::Test {
protected:
    // The child gets only the variables listed here and inherits none from the test process.
    // `output` lives until finish() has read both files, then its folder goes away.
    Outcome run(const FakeProgram& program, std::vector<std::string> arguments,
                std::vector<std::string> environment = {"PATH=/usr/bin:/bin"}) {
        const TemporaryDirectory output;
        return finish(start(program.path(), std::move(arguments), std::move(environment),
                            home.home(), output.path()),
                      output.path());
    }

    TemporaryHome home;
};

TEST_F(FakeProgramTest, RecordsArgumentsEnvironmentAndDirectoryExactly) {
    const FakeProgram wine = home.fakeProgram("wine");
    // Each list holds something a careless recorder would lose: no arguments versus one empty
    // argument, backslashes, trailing newlines that a shell's command substitution strips, text
    // the shell could expand, and "-n" and "-e", which some versions of echo take as options.
    const std::vector<std::vector<std::string>> argumentLists = {
        {},
        {""},
        {"C:\\Program Files\\Steam\\steam.exe", "-applaunch", "227300"},
        {"it's", "\"quoted\"", "line one\nline two\n", "$HOME `id` *", "-n", "-e", "\\t"},
        {"", "", "trailing blank "},
    };
    // A value with a newline breaks any record that is split by lines, and an empty value must
    // still be recorded as present.
    const std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "WINEPREFIX=/a b/c",
                                                  "MULTI=one\ntwo", "EMPTY="};
    // The runs follow one another, so the records' start order equals the list order, which the
    // comparison by index below depends on.
    for (const auto& arguments : argumentLists) {
        EXPECT_EQ(run(wine, arguments, environment).status, 0);
    }

    const std::vector<Invocation> invocations = wine.invocations();
    ASSERT_EQ(invocations.size(), argumentLists.size());
    for (std::size_t i = 0; i < invocations.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(invocations[i].arguments, argumentLists[i]);
        EXPECT_EQ(invocations[i].program, wine.path().string());
        EXPECT_EQ(invocations[i].workingDirectory, home.home().string());
        // The whole map is compared, so a variable that the shell sets for itself, such as PWD,
        // must not show up in the record.
        EXPECT_EQ(invocations[i].environment,
                  (std::map<std::string, std::string>{{"PATH", "/usr/bin:/bin"},
                                                      {"WINEPREFIX", "/a b/c"},
                                                      {"MULTI", "one\ntwo"},
                                                      {"EMPTY", ""}}));
    }
}

TEST_F(FakeProgramTest, AnswersAsScripted) {
    const std::string processList = "Id       Executable\n"
                                    "00000020 'steam.exe'\n";
    FakeScript wineScript;
    // Patterns are compared with the joined arguments: {"reg", "add", "HKCU\\Software"} becomes
    // "reg add HKCU\Software", which "reg add *" matches. In the third pattern "?" stands for the
    // "x" of the case below, while the single quotes must match literally.
    wineScript.when("winedbg --command info process", {.standardOutput = processList})
        .when("reg add *", {.standardError = "reg: denied\n", .exitStatus = 5})
        .when("? quoted 'one'", {.standardOutput = "matched"});

    struct Case {
        const char* name;
        FakeScript script;
        std::vector<std::string> arguments;
        std::string standardOutput;
        std::string standardError;
        int exitStatus;
    };
    // The explicit length 4 keeps the NUL, where a plain literal would end after "a". The shell
    // body prints the argument count and then each argument, giving "2|a b|c|". In the last case
    // "winedbg --command" is only the beginning of a pattern, so the default answer applies.
    const Case cases[] = {
        {"default answer", FakeScript::printing("hello\n"), {"x"}, "hello\n", "", 0},
        {"bytes kept",
         FakeScript::printing(std::string("a\0b\n", 4), 2),
         {},
         std::string("a\0b\n", 4),
         "",
         2},
        {"exit status", FakeScript::exitingWith(42), {}, "", "", 42},
        {"shell body",
         FakeScript::running("printf '%s|' \"$#\" \"$@\"\nexit 7"),
         {"a b", "c"},
         "2|a b|c|",
         "",
         7},
        {"exact pattern",
         wineScript,
         {"winedbg", "--command", "info", "process"},
         processList,
         "",
         0},
        {"glob pattern", wineScript, {"reg", "add", "HKCU\\Software"}, "", "reg: denied\n", 5},
        {"quotes literal", wineScript, {"x", "quoted", "'one'"}, "matched", "", 0},
        {"no pattern matches", wineScript, {"winedbg", "--command"}, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome result = run(home.fakeProgram("wine", c.script), c.arguments);
        EXPECT_EQ(result.standardOutput, c.standardOutput);
        EXPECT_EQ(result.standardError, c.standardError);
        // WEXITSTATUS has a meaning only after a normal exit, hence the assertion first.
        ASSERT_TRUE(WIFEXITED(result.status));
        EXPECT_EQ(WEXITSTATUS(result.status), c.exitStatus);
    }
}

TEST_F(FakeProgramTest, RewriteChangesTheAnswerAndKeepsTheRecord) {
    FakeProgram pgrep = home.fakeProgram("pgrep", FakeScript::exitingWith(1));
    EXPECT_EQ(WEXITSTATUS(run(pgrep, {"-f", "steam"}).status), 1);
    pgrep.rewrite(FakeScript::printing("1234\n"));
    EXPECT_EQ(run(pgrep, {"-f", "steam"}).standardOutput, "1234\n");
    EXPECT_EQ(pgrep.invocationCount(), 2u);
    pgrep.clearInvocations();
    EXPECT_EQ(pgrep.invocationCount(), 0u);
    run(pgrep, {});
    EXPECT_EQ(pgrep.invocationCount(), 1u);
}

TEST_F(FakeProgramTest, OverlappingRunsEachGetTheirOwnRecord) {
    const FakeProgram wineserver = home.fakeProgram("wineserver");
    std::vector<std::thread> runners;
    for (int i = 0; i < 8; ++i) {
        // `i` is captured by value because the loop changes it while the threads run. The other
        // captures are references, which the joins below keep valid.
        runners.emplace_back([&, i] { run(wineserver, {std::to_string(i)}); });
    }
    for (std::thread& runner : runners) {
        runner.join();
    }
    // Overlapping runs have no fixed start order, so only the set of arguments is checked; a lost
    // or mixed-up record would leave fewer than eight distinct values.
    std::set<std::string> seen;
    for (const Invocation& invocation : wineserver.invocations()) {
        ASSERT_EQ(invocation.arguments.size(), 1u);
        seen.insert(invocation.arguments[0]);
    }
    EXPECT_EQ(seen.size(), 8u);
}

TEST_F(FakeProgramTest, SignalEndsADelayedRunAsItWouldARealProgram) {
    FakeAnswer slow;
    slow.delay = std::chrono::minutes(10);
    slow.standardOutput = "never";
    const FakeProgram steam = home.fakeProgram("steam.exe", {.answer = slow});
    const TemporaryDirectory output;
    const pid_t pid = start(steam.path(), {}, {"PATH=/usr/bin:/bin"}, home.home(), output.path());
    // Waits for a completed record, so the signal arrives after the script has got that far. The
    // loop also relies on the record being finished before the ten-minute delay begins.
    while (steam.invocationCount() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGTERM);
    const Outcome result = finish(pid, output.path());
    // The shell itself must die of the signal. A script that caught it and exited with 128 + 15 =
    // 143 would count as a normal exit and fail here.
    ASSERT_TRUE(WIFSIGNALED(result.status));
    EXPECT_EQ(WTERMSIG(result.status), SIGTERM);
    EXPECT_EQ(result.standardOutput, "");
}

TEST(TemporaryHomeTest, ChildrenFindFakesOnItsPathAndTheProcessIsLeftAlone) {
    // Copied into a string, because the pointer from getenv may become invalid once the
    // environment changes. An unset HOME counts as empty.
    const std::string before = std::getenv("HOME") ? std::getenv("HOME") : "";
    std::filesystem::path root;
    {
        TemporaryHome home;
        root = home.root();
        const FakeProgram git = home.fakeProgram("git", FakeScript::printing("v1.2.3\n"));
        const std::map<std::string, std::string> environment = home.environment();
        EXPECT_EQ(environment.at("HOME"), home.home().string());
        EXPECT_EQ(environment.at("XDG_DATA_HOME"), home.dataHome().string());
        EXPECT_EQ(environment.at("XDG_CONFIG_HOME"), home.configHome().string());
        EXPECT_EQ(environment.at("TMPDIR"), home.temp().string());
        for (const auto& folder : {home.documents(), home.dataHome(), home.configHome(),
                                   home.temp(), home.binFolder()}) {
            EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
        }
        EXPECT_EQ(std::getenv("HOME") ? std::getenv("HOME") : "", before);

        // A shell given the home's environment resolves "git" to the fake.
        const TemporaryDirectory output;
        const Outcome result = finish(start("/bin/sh", {"-c", "git describe"},
                                            home.environmentEntries(), home.home(), output.path()),
                                      output.path());
        EXPECT_EQ(result.standardOutput, "v1.2.3\n");
        ASSERT_EQ(git.invocationCount(), 1u);
        EXPECT_EQ(git.invocations()[0].environment.at("HOME"), home.home().string());

        ::unsetenv("HN_KIT_UNSET");
        // From here on the test process itself is changed; temp_directory_path() consults TMPDIR
        // first. The checks after this block expect the old HOME back and the folder gone once
        // `home` is destroyed.
        home.applyToProcess();
        EXPECT_EQ(std::string(std::getenv("HOME")), home.home().string());
        EXPECT_EQ(std::filesystem::temp_directory_path(), home.temp());
    }
    EXPECT_EQ(std::getenv("HOME") ? std::getenv("HOME") : "", before);
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST(TemporaryDirectoryTest, RemovesEverythingEvenReadOnlyFolders) {
    std::filesystem::path path;
    {
        const TemporaryDirectory folder;
        path = folder.path();
        folder.writeFile("locked/deep/file.txt", "x");
        // Without write permission on "locked", "deep" cannot be removed from it. The outer folder
        // keeps its search permission, which the next call needs to reach "deep" and take away all
        // of its permissions.
        std::filesystem::permissions(path / "locked", std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
        std::filesystem::permissions(path / "locked" / "deep", std::filesystem::perms::none);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace hn::testkit
