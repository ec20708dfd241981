// haulnet-cli alone on the Proton road, whole: from an empty data folder the test build
// (every host on 127.0.0.1) runs in a real pseudo-terminal, fetches SteamCMD from the local
// HTTPS server and unpacks it, lets the fake SteamCMD "install" the Steam Runtime, Proton and
// the game, updates the mod and starts the game through the Steam Runtime helper and Proton
// with the injector's command line. Steam "runs" (a fake pgrep), and it remembers the account,
// so no -n is needed.
#include "kit/BuildPaths.h"
#include "kit/FakeProgram.h"
#include "kit/HttpsServer.h"
#include "kit/TemporaryHome.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hn {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a record that was never written shows
// up below as a failed comparison, not an exception.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& text,
               fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
    fs::create_directories(path.parent_path());
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // mode is set. Setting the mode explicitly makes the result independent of the umask.
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, perms);
}

constexpr fs::perms executable = fs::perms::owner_all;

// The fake SteamCMD: it logs in (printing the marker and rewriting the library file, as the
// real one does) and "installs" what it is asked for. What it installs records its runs in
// $RECORDS.
const char* const steamcmdScript = R"(#!/bin/sh
printf '%s\n' "$*" >> "$RECORDS/steamcmd"
printf 'wiped\n' > "$STEAM_LIBRARY_FILE"
printf 'Logging in user ... OK\nWaiting for client config...OK\n'
dir=; app=
while [ $# -gt 0 ]; do
  case "$1" in
    +force_install_dir) dir="$2"; shift ;;
    +app_update) app="$2"; shift ;;
  esac
  shift
done
mkdir -p "$dir"
case "$app" in
  1628350)
    cat > "$dir/run" <<'RUN'
#!/bin/sh
printf '%s\n' "$*" >> "$RECORDS/run"
while [ "$1" != "--" ]; do shift; done
shift
exec "$@"
RUN
    chmod 755 "$dir/run" ;;
  2348590)
    echo '1700000000 proton-8.0-5' > "$dir/version"
    mkdir -p "$dir/files/bin"
    printf '#!/bin/sh\nexit 0\n' > "$dir/files/bin/wine"
    printf '#!/bin/sh\nexit 0\n' > "$dir/files/bin/wineserver"
    chmod 755 "$dir/files/bin/wine" "$dir/files/bin/wineserver"
    cat > "$dir/proton" <<'PROTON'
import json, os, sys
with open(os.path.join(os.environ["RECORDS"], "proton.json"), "w") as out:
    json.dump({"argv": sys.argv[1:], "SteamAppId": os.environ.get("SteamAppId"),
               "STEAM_COMPAT_DATA_PATH": os.environ.get("STEAM_COMPAT_DATA_PATH")}, out)
print("injector: game started")
PROTON
    ;;
  227300)
    mkdir -p "$dir/bin/win_x64"
    printf 'MZ' > "$dir/bin/win_x64/eurotrucks2.exe" ;;
esac
exit 0
)";

// A program that exits gives its own status, and one ended by a signal gives 128 plus the signal
// number. A failed exec shows as 127.
struct Finished {
    int status = -1;
    std::string shown;
};

// Runs the program with a new pseudo-terminal as its terminal, input and output, until it ends.
Finished runInPseudoTerminal(const std::vector<std::string>& command,
                             const std::map<std::string, std::string>& environment) {
    // O_NOCTTY keeps the terminal from becoming the test runner's own, and O_CLOEXEC keeps the
    // master end out of the program that is started.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master, 0);
    ::grantpt(master);
    ::unlockpt(master);
    // Copied at once, because ptsname may return a static buffer that a later call overwrites.
    const std::string slave = ::ptsname(master);
    // Both pointer arrays are built before the fork, so the child has only system calls to make
    // before execve. The pointers borrow from the strings, which must outlive the call.
    std::vector<char*> argv;
    for (const auto& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> entries;
    for (const auto& [name, value] : environment) {
        entries.push_back(name + "=" + value);
    }
    // A separate loop, run once `entries` is complete: growing that vector may move its strings,
    // and pointers taken earlier would dangle.
    std::vector<char*> envp;
    for (auto& entry : entries) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        // Opened after setsid, since only a session leader without a terminal can take this one as
        // its controlling terminal. Only the child's side opens this end, so its last close is
        // what ends the parent's reading.
        const int fd = ::open(slave.c_str(), O_RDWR);
        ::ioctl(fd, TIOCSCTTY, 0);
        ::dup2(fd, 0);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    Finished finished;
    char buffer[4096];
    for (;;) {
        pollfd watched{master, POLLIN, 0};
        // The limit is 60 seconds of silence, not of total run time, as each piece of output
        // starts it again. A program killed here by SIGKILL reports 128 + 9 = 137.
        if (::poll(&watched, 1, 60000) <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        // On Linux, reading the master after the last user of the other end has closed it fails
        // with EIO, so a negative result is the normal end here.
        if (got <= 0) {
            break;
        }
        finished.shown.append(buffer, static_cast<std::size_t>(got));
    }
    // Waiting comes after the reading: a program blocked on a full terminal buffer would never
    // exit if it were waited for first.
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    ::close(master);
    finished.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return finished;
}

TEST(UpdateAndStartTest, ProtonRoadFromAnEmptyDataFolder) {
    testkit::TemporaryHome home;
    testkit::HttpsServer server;
    const fs::path cli = hn::testkit::BuildPaths::cliTestHostsDir();
    // The build folder outlives the test, so an existing file is kept. Its content does not matter
    // here, because the fake Proton records the path without running it.
    if (!fs::exists(cli / "_internal/haulnet_cli/haulnet-cli.exe")) {
        writeFile(cli / "_internal/haulnet_cli/haulnet-cli.exe", "MZ injector stand-in");
    }
    const fs::path records = home.root() / "records";
    fs::create_directories(records);

    // SteamCMD's archive, made with the system's tar.
    const fs::path packing = home.root() / "packing";
    // The mode is set before packing because tar stores it, and the unpacked script has to be
    // executable.
    writeFile(packing / "steamcmd.sh", steamcmdScript, executable);
    writeFile(packing / "linux32/steamcmd", "ELF stand-in", executable);
    const fs::path archive = home.root() / "steamcmd_linux.tar.gz";
    // Packing `.` from inside the folder puts steamcmd.sh at the top of the archive, with no
    // `packing` folder above it.
    ASSERT_EQ(std::system(
                  ("tar -czf '" + archive.string() + "' -C '" + packing.string() + "' .").c_str()),
              0);
    server.serveFile("/client/installer/steamcmd_linux.tar.gz", readFile(archive));
    server.serveFile(
        "/files.json",
        R"({"Files":[{"Md5":"90f514bf7439475e0f1ba75e9462145c","FilePath":"/haulnet.scs"}]})");
    server.serveFile("/files/haulnet.scs", "the multiplayer mod\n");

    // The native Steam runs and remembers its user; its library file must survive the login.
    const fs::path steam = home.dataHome() / "Steam";
    // The account name here is the `player` expected after +login in each SteamCMD run below.
    writeFile(steam / "config/loginusers.vdf",
              "\"users\"\n{\n\t\"7656\"\n\t{\n\t\t\"AccountName\"\t\t\"player\"\n"
              "\t\t\"RememberPassword\"\t\t\"1\"\n\t\t\"MostRecent\"\t\t\"1\"\n\t}\n}\n");
    // The fake login overwrites this file with `wiped`, so finding this text again later proves it
    // was put back.
    const std::string library = "\"libraryfolders\"\n{\n}\n";
    writeFile(steam / "steamapps/libraryfolders.vdf", library);
    const auto pgrep = home.fakeProgram("pgrep");
    const auto steamClient = home.fakeProgram("steam");
    const auto flatpak = home.fakeProgram("flatpak");

    auto environment = home.fullEnvironment();
    environment["LD_LIBRARY_PATH"] = hn::testkit::BuildPaths::sdl2StandInDir();
    environment["HN_TEST_HTTPS_PORT"] = std::to_string(server.port());
    environment["HN_TEST_CA_FILE"] = server.caCertificatePath();
    environment["XDG_RUNTIME_DIR"] = (home.root() / "run").string();
    // The fake programs write their records here, so the variable must be inherited all the way
    // from the tool to the Proton script.
    environment["RECORDS"] = records.string();
    environment["STEAM_LIBRARY_FILE"] = (steam / "steamapps/libraryfolders.vdf").string();
    // The program gets exactly this environment, with nothing added from the test's own, and
    // execve searches no PATH, so the command starts with a full path.
    const Finished finished = runInPseudoTerminal(
        {(cli / "haulnet-cli").string(), "-p", "-vv", "--without-wine-discord-ipc-bridge",
         "--disable-proton-overlay", "updateandstart", "zelvor"},
        environment);
    ASSERT_EQ(finished.status, 0) << finished.shown;

    const fs::path data = home.dataHome() / "haulnet-cli";
    const std::string game = (data / "Euro Truck Simulator 2/data").string();
    // The script appends one line per run, so this comparison also fixes the order (runtime,
    // Proton, game) and rules out an extra run.
    EXPECT_EQ(readFile(records / "steamcmd"),
              "+force_install_dir " + (data / "SteamRuntime").string() +
                  " +login player +app_update 1628350 validate +quit\n"
                  "+force_install_dir " +
                  (data / "Proton").string() +
                  " +login player +app_update 2348590 validate +quit\n"
                  "+@sSteamCmdForcePlatformType windows +force_install_dir " +
                  game + " +login player +app_update 227300 -beta public validate +quit\n");
    // The fake script never creates this file, so it can only come from the unpacked archive,
    // subfolder included.
    EXPECT_TRUE(fs::exists(data / "steamcmd/linux32/steamcmd"));
    EXPECT_EQ(readFile(steam / "steamapps/libraryfolders.vdf"), library);
    EXPECT_EQ(readFile(data / "Haulnet/haulnet.scs"), "the multiplayer mod\n");
    // at(0) throws when Steam was never called, which also fails the test.
    EXPECT_EQ(steamClient.invocations().at(0).arguments, std::vector<std::string>{"-shutdown"});

    const std::string proton = readFile(records / "proton.json");
    const std::string injector = (cli / "_internal/haulnet_cli/haulnet-cli.exe").string();
    // The spaces after the colon and commas follow the default format of Python's json.dump. The
    // list starts at `run` because the script drops its own name.
    EXPECT_NE(proton.find("\"argv\": [\"run\", \"" + injector + "\", \"" + game + "\", \"" +
                          (data / "Haulnet").string() +
                          "\", \"-rdevice\", \"gl\", \"-nointro\", \"-64bit\"]"),
              std::string::npos)
        << proton;
    EXPECT_NE(proton.find("\"SteamAppId\": \"227300\""), std::string::npos) << proton;
    // The runtime helper records its whole command line before it skips to `--` and executes the
    // rest, so its own options can be checked here.
    EXPECT_NE(readFile(records / "run").find("--filesystem " + game), std::string::npos);
    // Only the Proton script prints this, so the game's output did reach the terminal through the
    // helper.
    EXPECT_NE(finished.shown.find("injector: game started"), std::string::npos) << finished.shown;
    EXPECT_NE(finished.shown.find("Found login pattern, restoring steamlibvdf"), std::string::npos);
}

} // namespace
} // namespace hn
