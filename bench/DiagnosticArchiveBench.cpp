// Saving a 1 MB diagnostics report as a zip archive, against Info-ZIP's
// `zip -q` of the same file, run alternately in one benchmark so both see the
// same machine state. `zip` is started directly (no shell); its figure
// includes starting the process, and it neither syncs nor renames into place,
// which the archive writer does.

#include "services/diagnostics/DiagnosticArchive.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Times two ways of archiving the same report text, one inside this process and one in a child
// process, and reports them side by side. The text is built once, then kept as a string for the
// save and written to a temporary folder for the child to read. Each iteration runs both in turn
// and adds their times to separate sums, which become the counters after the loop. Both archives
// stay in the folder until their sizes are read.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Cycles through the lines and puts the running index on a line of its own after each, so the text
// is not one block repeated exactly.
std::string sampleReport(std::size_t bytes) {
    static const char* const lines[] = {
        "00:01:12.345 : [sys] Loading core resources from [HOME][PATH]\n",
        "00:01:12.400 : [net] connected to [IP] (build 1.50.3.7)\n",
        "00:01:13.001 : Downloading [URL]\n",
        "00:01:13.100 : checksum 9f86d081884c7d65 ok, 48213 bytes\n",
        "00:01:14.500 : [render] D3DMetal device ready, feature level 11_1, vsync off\n",
        "00:01:16.000 : [mp] server list refreshed: 42 servers, 3 favourites\n",
    };
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i)
        text += lines[i % std::size(lines)] + std::to_string(i) + "\n";
    // The loop stops at or past the wanted size, so the last line may be cut short to make the
    // length exact.
    text.resize(bytes);
    return text;
}

bool runZip(const std::filesystem::path& folder) {
    const std::string out = (folder / "zip.zip").string();
    const std::string in = "Diagnostics";
    char* argv[] = {const_cast<char*>("zip"),      const_cast<char*>("-q"),
                    const_cast<char*>("-r"),       const_cast<char*>(out.c_str()),
                    const_cast<char*>(in.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Changes the directory in the child only, so the relative input name resolves there and this
    // process stays where it is.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = 0;
    const int started = posix_spawnp(&child, "zip", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The wait is reached only when the spawn succeeded, since otherwise there is no child to wait
    // for; the exit code has meaning only after a normal exit.
    return started == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

void BM_SaveAgainstZip(benchmark::State& state) {
    char pattern[] = "/tmp/hn-archive-bench-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    const std::string report = sampleReport(1 << 20);
    std::filesystem::create_directory(folder / "Diagnostics");
    // The temporary stream closes at the end of this statement, so the file is written out before
    // zip reads it.
    std::ofstream(folder / "Diagnostics/report.txt") << report;
    const QString text = QString::fromStdString(report);
    const QString destination = QString::fromStdString((folder / "save.zip").string());

    Clock::duration save{};
    Clock::duration zip{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        hn::DiagnosticArchive::save(text, destination);
        const auto t1 = Clock::now();
        std::filesystem::remove(folder / "zip.zip"); // zip would update an existing archive
        const auto t2 = Clock::now();
        if (!runZip(folder)) {
            state.SkipWithError("zip failed");
            break;
        }
        const auto t3 = Clock::now();
        save += t1 - t0;
        zip += t3 - t2;
        // Leaves out the removal between t1 and t2: a 5 ms save and a 20 ms zip count as 25 ms.
        state.SetIterationTime(std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count());
    }
    const double n = static_cast<double>(state.iterations());
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    state.counters["save_ms"] = ms(save) / n;
    state.counters["zip_ms"] = ms(zip) / n;
    // The iteration count cancels out, so the sums give the ratio of the means; below 1 the save
    // is faster.
    state.counters["save_per_zip"] = ms(save) / ms(zip);
    state.counters["save_bytes"] =
        static_cast<double>(std::filesystem::file_size(folder / "save.zip"));
    state.counters["zip_bytes"] =
        static_cast<double>(std::filesystem::file_size(folder / "zip.zip"));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SaveAgainstZip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

} // namespace
