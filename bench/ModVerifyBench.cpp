// Verifying an unchanged mod folder (300 files, 1 GiB) against its file list, compared in the
// same run with md5sum checking the same files: the goal is at most 1.2 times md5sum's time.
#include "ModVerifyData.h"
#include "mods/ModUpdate.h"
#include "process/Process.h"

#include <fstream>

namespace {

void md5sumCheck(benchmark::State& state) {
    auto& folder = hn::bench::modFolder();
    const std::string list = (folder.root.path() / "md5sums").string();
    {
        std::ofstream out(list);
        for (const auto& file : folder.files) {
            out << file.md5 << "  " << folder.moddir << file.filePath << "\n";
        }
    }
    hn::bench::timeSide(state, "md5sum", [&] {
        const auto result = hn::cli::runProcess({{"md5sum", "-c", "--quiet", list},
                                                 std::nullopt,
                                                 hn::cli::ChildOutput::discard,
                                                 hn::cli::ChildErrors::inherit});
        if (result.status != 0) {
            state.SkipWithError("md5sum found a difference");
        }
    });
}

void modFolderCheck(benchmark::State& state) {
    auto& folder = hn::bench::modFolder();
    hn::bench::timeSide(state, "haulnet-cli", [&] {
        if (!hn::cli::queueOutdatedFiles(folder.moddir, folder.files).empty()) {
            state.SkipWithError("a file counted as outdated");
        }
    });
}

// md5sum first: its run also warms the page cache for ours.
BENCHMARK(md5sumCheck)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(modFolderCheck)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return hn::bench::runComparison(argc, argv, "md5sum", 1.2);
}
