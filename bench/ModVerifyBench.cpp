// Verifying an unchanged mod folder (300 files, 1 GiB) against its file list, interleaved in one
// run with `md5sum -c` of the same files and with one core's MD5 of the same bytes in memory.
// The limit is that one core's time divided by the threads the check uses; the goals are at
// most 1.3 times the limit and, on 4 or more cores, at most 0.5 times md5sum's time.
#include "InterleavedRounds.h"
#include "ModSample.h"
#include "core/ParallelEach.h"
#include "kit/TemporaryDirectory.h"
#include "mods/ModUpdate.h"
#include "process/Process.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

// Rounds when none are given as the first argument.
constexpr int defaultRounds = 7;

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s\n", what);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(std::atoi(argv[1]), 1) : defaultRounds;
    const hn::bench::ModSample sample;
    hn::testkit::TemporaryDirectory root{"hn-bench-verify"};
    const std::string moddir = (root.path() / "mods").string();
    std::vector<std::string> bodies;
    for (int i = 0; i < sample.fileCount; ++i) {
        bodies.push_back(sample.body(i));
        root.writeFile("mods" + sample.files[i].filePath, bodies.back());
    }
    const std::string list = (root.path() / "md5sums").string();
    {
        std::ofstream out(list);
        for (const auto& file : sample.files) {
            out << file.md5 << "  " << moddir << file.filePath << "\n";
        }
    }
    const std::size_t threads =
        std::min(hn::cli::availableCores(), static_cast<std::size_t>(sample.fileCount));
    std::printf("%d files, %zu MiB; %zu cores, %zu threads check them\n", sample.fileCount,
                sample.totalBytes >> 20, hn::cli::availableCores(), threads);

    hn::bench::InterleavedRounds comparison;
    comparison.add("haulnet-cli", [&] {
        require(hn::cli::queueOutdatedFiles(moddir, sample.files).empty(),
                "a file counted as outdated");
    });
    comparison.add("md5sum -c", [&] {
        const auto result = hn::cli::runProcess({{"md5sum", "-c", "--quiet", list},
                                                 std::nullopt,
                                                 hn::cli::ChildOutput::discard,
                                                 hn::cli::ChildErrors::inherit});
        require(result.status == 0, "md5sum found a difference");
    });
    comparison.add("one core's MD5", [&] {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            hn::cli::Md5 md5;
            md5.update(bodies[i]);
            require(md5.hexDigest() == sample.files[i].md5, "a digest differs");
        }
    });
    comparison.run(rounds);
    comparison.printRatio("haulnet-cli", "one core's MD5", 1.3, 1.0 / static_cast<double>(threads),
                          "the limit (one core's MD5 / " + std::to_string(threads) + ")");
    comparison.printRatio("haulnet-cli", "md5sum -c",
                          threads >= 4 ? std::optional<double>(0.5) : std::nullopt);
    return 0;
}
