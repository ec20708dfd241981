// Downloading a mod (300 files, 1 GiB) from the local HTTPS server, interleaved in one run with
// curl fetching the same files over one connection into the same kind of folder, on tmpfs
// (/dev/shm) and on the build's own disk, and with curl followed by `md5sum -c`, which does the
// same work as ours: fetch, store and verify. Ours also shows its progress lines (sent to the
// null device). The goals: at most 1.15 times curl to the same tmpfs folder, and at most 0.6
// times curl followed by md5sum.
#include "InterleavedRounds.h"
#include "ModSample.h"
#include "kit/HttpsServer.h"
#include "kit/TemporaryDirectory.h"
#include "mods/ModUpdate.h"
#include "net/Downloader.h"
#include "process/Process.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Rounds when none are given as the first argument.
constexpr int defaultRounds = 5;

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s\n", what);
        std::exit(1);
    }
}

// Sends the output stream to the null device while ours runs.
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

// The folder the download lands in, emptied before every run. What the run before left for
// the disk to write is written first, so no side pays for another's writes.
struct Target {
    std::string name;
    hn::testkit::TemporaryDirectory root;

    fs::path mods() const { return root.path() / "mods"; }
    void empty() const {
        fs::remove_all(mods());
        ::sync();
    }
};

fs::path buildFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(std::atoi(argv[1]), 1) : defaultRounds;
    const hn::bench::ModSample sample;
    hn::testkit::HttpsServer server;
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    for (int i = 0; i < sample.fileCount; ++i) {
        server.serveFile(hn::cli::modRequestPath(sample.files[i].filePath), sample.body(i));
    }
    hn::cli::NetSettings net;
    net.extraCaFile = server.caCertificatePath();

    const Target tmpfs{"tmpfs", hn::testkit::TemporaryDirectory{"/dev/shm/hn-bench-download"}};
    const Target disk{
        "disk", hn::testkit::TemporaryDirectory{(buildFolder() / "hn-bench-download").string()}};
    std::printf("%d files, %zu MiB; tmpfs folder %s, disk folder %s\n", sample.fileCount,
                sample.totalBytes >> 20, tmpfs.root.path().c_str(), disk.root.path().c_str());

    const auto ours = [&](const Target& into) {
        return [&, target = &into] {
            std::deque<hn::cli::DownloadEntry> entries;
            for (const auto& file : sample.files) {
                entries.push_back({hn::cli::modRequestPath(file.filePath),
                                   hn::cli::modDestination(target->mods(), file.filePath).string(),
                                   file.md5});
            }
            QuietStdout quiet;
            require(hn::cli::download_files(net, -1, host, entries), "our download failed");
        };
    };
    const auto writeLists = [&](const Target& target) {
        std::ofstream config(target.root.path() / "curl.cfg");
        std::ofstream sums(target.root.path() / "md5sums");
        for (const auto& file : sample.files) {
            config << "url = \"https://" << host << hn::cli::modRequestPath(file.filePath)
                   << "\"\noutput = \"" << target.mods().string() << file.filePath << "\"\n";
            sums << file.md5 << "  " << target.mods().string() << file.filePath << "\n";
        }
    };
    const auto curl = [&](const Target& into) {
        return [&, target = &into] {
            const auto result =
                hn::cli::runProcess({{"curl", "--http1.1", "--silent", "--fail", "--create-dirs",
                                      "--cacert", server.caCertificatePath(), "--config",
                                      (target->root.path() / "curl.cfg").string()},
                                     std::nullopt,
                                     hn::cli::ChildOutput::discard,
                                     hn::cli::ChildErrors::inherit});
            require(result.status == 0, "curl failed");
        };
    };
    const auto md5sum = [&](const Target& target) {
        const auto result = hn::cli::runProcess(
            {{"md5sum", "-c", "--quiet", (target.root.path() / "md5sums").string()},
             std::nullopt,
             hn::cli::ChildOutput::discard,
             hn::cli::ChildErrors::inherit});
        require(result.status == 0, "md5sum found a difference");
    };

    hn::bench::InterleavedRounds comparison;
    for (const Target* target : {&tmpfs, &disk}) {
        writeLists(*target);
        const auto empty = [target] { target->empty(); };
        comparison.add("haulnet-cli to " + target->name, ours(*target), empty);
        comparison.add("curl to " + target->name, curl(*target), empty);
    }
    comparison.add(
        "curl + md5sum -c to tmpfs",
        [&] {
            curl(tmpfs)();
            md5sum(tmpfs);
        },
        [&] { tmpfs.empty(); });
    comparison.run(rounds);
    comparison.printRatio("haulnet-cli to tmpfs", "curl to tmpfs", 1.15);
    comparison.printRatio("haulnet-cli to tmpfs", "curl + md5sum -c to tmpfs", 0.6);
    comparison.printRatio("haulnet-cli to disk", "curl to disk");
    tmpfs.empty();
    disk.empty();
    return 0;
}
