// Downloading a mod (300 files, 1 GiB) from the local HTTPS server, compared in the same run
// with curl fetching the same files over one connection: the goal is at most 1.3 times curl's
// time. Ours also hashes every byte and shows its progress lines (sent to the null device).
#include "ModVerifyData.h"
#include "kit/HttpsServer.h"
#include "mods/ModUpdate.h"
#include "net/Downloader.h"
#include "process/Process.h"

#include <fstream>

namespace {

struct Served {
    hn::testkit::HttpsServer server;
    std::string host = "127.0.0.1:" + std::to_string(server.port());
    hn::testkit::TemporaryDirectory target{"hn-bench-download"};

    Served() {
        auto& folder = hn::bench::modFolder();
        for (std::size_t i = 0; i < folder.files.size(); ++i) {
            server.serveFile(hn::cli::modRequestPath(folder.files[i].filePath), folder.bodies[i]);
        }
    }
};

Served& served() {
    static Served instance;
    return instance;
}

void curlFetch(benchmark::State& state) {
    auto& folder = hn::bench::modFolder();
    auto& site = served();
    const std::string config = (site.target.path() / "curl.cfg").string();
    {
        std::ofstream out(config);
        for (const auto& file : folder.files) {
            out << "url = \"https://" << site.host << hn::cli::modRequestPath(file.filePath)
                << "\"\noutput = \"" << (site.target.path() / "curl").string() << file.filePath
                << "\"\n";
        }
    }
    hn::bench::timeSide(state, "curl", [&] {
        const auto result =
            hn::cli::runProcess({{"curl", "--http1.1", "--silent", "--fail", "--create-dirs",
                                  "--cacert", site.server.caCertificatePath(), "--config", config},
                                 std::nullopt,
                                 hn::cli::ChildOutput::discard,
                                 hn::cli::ChildErrors::inherit});
        if (result.status != 0) {
            state.SkipWithError("curl failed");
        }
    });
}

void modDownload(benchmark::State& state) {
    auto& folder = hn::bench::modFolder();
    auto& site = served();
    hn::cli::NetSettings net;
    net.extraCaFile = site.server.caCertificatePath();
    const std::string moddir = (site.target.path() / "ours").string();
    hn::bench::timeSide(state, "haulnet-cli", [&] {
        std::deque<hn::cli::DownloadEntry> entries;
        for (const auto& file : folder.files) {
            entries.push_back({hn::cli::modRequestPath(file.filePath),
                               hn::cli::modDestination(moddir, file.filePath).string(), file.md5});
        }
        hn::bench::QuietStdout quiet;
        if (!hn::cli::download_files(net, -1, site.host, entries)) {
            state.SkipWithError("download failed");
        }
    });
}

BENCHMARK(curlFetch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(modDownload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return hn::bench::runComparison(argc, argv, "curl", 1.3);
}
