// The bottle walk against `find` looking for the same file in the same tree:
// 5 bottles of 20000 files each, with the link every Wine prefix has from
// "dosdevices/z:" to "/". Both run in this one program, so their times compare
// on the same machine and the same warm cache.
#include "engine/bottle/BottleDiscovery.h"

#include <QByteArray>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int bottleCount = 5;
constexpr int foldersPerBottle = 200;
constexpr int filesPerFolder = 100; // 200 x 100 = 20000 files per bottle

class BottleTree {
public:
    BottleTree() {
        std::string pattern = (fs::temp_directory_path() / "hn-bottle-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create the benchmark's temporary folder");
        m_root = pattern;
        for (int b = 0; b < bottleCount; ++b)
            makeBottle(m_root / ("Bottle " + std::to_string(b)));
    }
    ~BottleTree() {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    const fs::path& root() const { return m_root; }

private:
    static void makeBottle(const fs::path& bottle) {
        fs::create_directories(bottle / "dosdevices");
        fs::create_directory_symlink("/", bottle / "dosdevices" / "z:");
        std::ofstream(bottle / "cxbottle.conf") << "[Bottle]\n";
        for (int f = 0; f < foldersPerBottle; ++f) {
            const fs::path folder = bottle / "drive_c" / "windows" / ("folder" + std::to_string(f));
            fs::create_directories(folder);
            for (int i = 0; i < filesPerFolder; ++i)
                std::ofstream(folder / ("file" + std::to_string(i) + ".dll"));
        }
    }

    fs::path m_root;
};

const BottleTree& tree() {
    static const BottleTree instance;
    return instance;
}

void BM_DiscoverBottles(benchmark::State& state) {
    const QString root = QString::fromStdString(tree().root().string());
    for (auto _ : state) {
        auto bottles = hn::BottleDiscovery::find(root);
        if (bottles.size() != bottleCount)
            state.SkipWithError("the walk did not find every bottle");
        benchmark::DoNotOptimize(bottles);
    }
}
BENCHMARK(BM_DiscoverBottles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindCommand(benchmark::State& state) {
    const std::string command =
        "find '" + tree().root().string() + "' -name cxbottle.conf > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("find failed");
    }
}
BENCHMARK(BM_FindCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
