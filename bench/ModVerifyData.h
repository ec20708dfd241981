#pragma once

// The mod folder both speed comparisons work on (300 files, 1 GiB in all, with their list),
// and how each comparison times its two sides.
#include "kit/TemporaryDirectory.h"
#include "mods/FileList.h"
#include "net/Md5.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace hn::bench {

constexpr int kFileCount = 300;
constexpr std::size_t kTotalBytes = std::size_t{1} << 30;

struct ModFolder {
    testkit::TemporaryDirectory root{"hn-bench-mods"};
    std::string moddir = (root.path() / "mods").string();
    std::vector<cli::ModFile> files;
    std::vector<std::string> bodies;

    ModFolder() {
        const std::size_t size = kTotalBytes / kFileCount;
        for (int i = 0; i < kFileCount; ++i) {
            // Distinct bytes per file, so no two digests agree.
            std::string body(size, '\0');
            for (std::size_t at = 0; at < size; at += 64) {
                body[at] = static_cast<char>(i);
                body[at + 1] = static_cast<char>(at >> 6);
            }
            cli::Md5 md5;
            md5.update(body);
            const std::string name = "/def/part" + std::to_string(i) + ".scs";
            files.push_back({md5.hexDigest(), name});
            root.writeFile("mods" + name, body);
            bodies.push_back(std::move(body));
        }
    }
};

inline ModFolder& modFolder() {
    static ModFolder folder;
    return folder;
}

// Wall-clock time per run of each side, printed as a ratio when the program ends.
class SideTimes {
public:
    static SideTimes& instance() {
        static SideTimes times;
        return times;
    }
    void add(const std::string& side, std::chrono::duration<double> elapsed, int runs) {
        perRun_[side] = elapsed.count() / runs;
    }
    void printRatio(const std::string& ours, const std::string& theirs, double goal) const {
        if (!perRun_.count(ours) || !perRun_.count(theirs)) {
            return;
        }
        const double ratio = perRun_.at(ours) / perRun_.at(theirs);
        std::printf("%s: %.3f s, %s: %.3f s, ratio %.2f (goal: at most %.1f) %s\n", ours.c_str(),
                    perRun_.at(ours), theirs.c_str(), perRun_.at(theirs), ratio, goal,
                    ratio <= goal ? "met" : "NOT MET");
    }

private:
    std::map<std::string, double> perRun_;
};

// Runs `once` for every iteration of the benchmark and records the time per run as `side`'s.
template <class Once> void timeSide(benchmark::State& state, const std::string& side, Once once) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        once();
    }
    SideTimes::instance().add(side, std::chrono::steady_clock::now() - start,
                              static_cast<int>(state.iterations()));
}

// The main of a comparison: runs the benchmarks, then prints haulnet-cli's time against
// `theirs` with the goal for their ratio.
inline int runComparison(int argc, char** argv, const std::string& theirs, double goal) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SideTimes::instance().printRatio("haulnet-cli", theirs, goal);
    return 0;
}

// Sends the output stream to the null device while a side runs (progress lines of ours).
class QuietStdout {
public:
    QuietStdout() : saved_(::dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_;
};

} // namespace hn::bench
