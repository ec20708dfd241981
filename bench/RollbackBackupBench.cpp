// A rollback backup of a 300 MB bundle with 5000 files, against `cp -a` of
// the same bundle followed by `diff -r` of the original and the copy, which
// is the same work by the system's tools: copy everything, then read both
// trees back and compare them. The two run alternately in one benchmark so
// both see the same machine state; between runs the copies are removed and
// written out (sync) outside the timing. The tools' figure includes starting
// two processes.

#include "platform/core/Bundle.h"
#include "services/updates/FileTree.h"
#include "services/updates/RollbackBackup.h"

#include <QDir>
#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int folders = 50;
constexpr int filesPerFolder = 100;
constexpr std::size_t totalBytes = 300u << 20;

// Ten large files (a third of the bytes, as a program and its frameworks
// would be) and small ones for the rest; contents that do not compress.
void writeBundle(const std::filesystem::path& bundle) {
    std::mt19937_64 random(7);
    std::vector<char> block(16u << 20);
    for (std::size_t i = 0; i < block.size(); i += 8) {
        const auto value = random();
        std::memcpy(block.data() + i, &value, 8);
    }
    const std::size_t large = totalBytes / 3 / 10;
    const std::size_t small = (totalBytes - 10 * large) / (folders * filesPerFolder - 10);
    std::size_t offset = 0;
    for (int f = 0; f < folders; ++f) {
        const auto folder = bundle / "Contents" / "Resources" / ("part" + std::to_string(f));
        std::filesystem::create_directories(folder);
        for (int n = 0; n < filesPerFolder; ++n) {
            const bool isLarge = f == 0 && n < 10;
            const std::size_t size = isLarge ? large : small;
            std::ofstream out(folder / ("file" + std::to_string(n)), std::ios::binary);
            for (std::size_t written = 0; written < size;) {
                const std::size_t now = std::min(size - written, block.size() - offset);
                out.write(block.data() + offset, std::streamsize(now));
                written += now;
                offset = (offset + now + 4093) % (block.size() - 4096);
            }
        }
    }
    std::ofstream(bundle / "Contents" / "Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>org.haulnet.bench</string></dict></plist>\n";
}

bool run(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_SaveAgainstCopyAndDiff(benchmark::State& state) {
    char pattern[] = "/tmp/hn-backup-bench-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    const std::filesystem::path bundle = folder / "Haulnet.app";
    writeBundle(bundle);
    const hn::Bundle app(QString::fromStdString(bundle.string()));
    const QString root = QString::fromStdString((folder / "Backups").string());
    const std::string copy = (folder / "copy.app").string();

    Clock::duration save{};
    Clock::duration tools{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        hn::RollbackBackup::save(app, root);
        const auto t1 = Clock::now();
        hn::FileTree::remove(root.toStdString());
        ::sync();
        const auto t2 = Clock::now();
        if (!run({"cp", "-a", bundle.string(), copy}) ||
            !run({"diff", "-r", "-q", bundle.string(), copy})) {
            state.SkipWithError("cp or diff failed");
            break;
        }
        const auto t3 = Clock::now();
        hn::FileTree::remove(copy);
        ::sync();
        save += t1 - t0;
        tools += t3 - t2;
        state.SetIterationTime(std::chrono::duration<double>((t1 - t0) + (t3 - t2)).count());
    }
    const double n = static_cast<double>(state.iterations());
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    state.counters["save_ms"] = ms(save) / n;
    state.counters["cp_diff_ms"] = ms(tools) / n;
    state.counters["save_per_cp_diff"] = ms(save) / ms(tools);
    hn::FileTree::remove(folder.string());
}
BENCHMARK(BM_SaveAgainstCopyAndDiff)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

} // namespace
