// Redaction of a log tail of 128 KiB, the most the diagnostics report reads
// per log, against `sed -E` applying the same patterns to the same text.
// The sed figures include starting the process; BM_SedStartOnly gives that
// share on an empty file.

#include "SampleLog.h"
#include "engine/privacy/DiagnosticPrivacy.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const QString home = QStringLiteral("/home/alice");

using hn::bench::sampleLog;

constexpr std::size_t tailBytes = 128 * 1024;

void BM_Redact(benchmark::State& state) {
    const QString text = QString::fromStdString(sampleLog(tailBytes));
    for (auto _ : state)
        benchmark::DoNotOptimize(hn::DiagnosticPrivacy::redact(text, home));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tailBytes));
}
BENCHMARK(BM_Redact)->Unit(benchmark::kMillisecond);

const char* const sedScript =
    R"(/(password|passwd|token|authorization|cookie|secret|login|email|e-mail|steam.?id|player.?name|nickname|chat|profile|account|credential|user.?name)/I{
c\
[REDACTED: potentially identifying line]
}
s|/home/alice|[HOME]|g
s|\[HOME\].*|[PATH]|
s/[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,}/[EMAIL]/gI
s#https?://[^[:space:]"<>]+#[URL]#g
s/\b[0-9]{15,20}\b/[ID]/g
s/\b([0-9]{1,3}\.){3}[0-9]{1,3}(:[0-9]+)?\b/[IP]/g
s/\b([0-9a-f]{0,4}:){2,}[0-9a-f:]{0,4}\b/[IP]/gI
s#([A-Z]:\\|/(Users|Volumes|Library|private|tmp|Applications|home|root|media|mnt)/).*#[PATH]#I
s/\b[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\b/[UUID]/gI
)";

struct SedFiles {
    std::filesystem::path folder;
    std::filesystem::path script;
    std::filesystem::path log;
    std::filesystem::path empty;

    SedFiles() {
        char pattern[] = "/tmp/hn-redact-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        script = folder / "redact.sed";
        log = folder / "tail.log";
        empty = folder / "empty.log";
        std::ofstream(script) << sedScript;
        std::ofstream(log) << sampleLog(tailBytes);
        std::ofstream(empty) << "";
    }
    ~SedFiles() { std::filesystem::remove_all(folder); }
};

void runSed(benchmark::State& state, bool onEmptyFile) {
    const SedFiles files;
    const std::string command = "LC_ALL=C.UTF-8 sed -E -f '" + files.script.string() + "' '" +
                                (onEmptyFile ? files.empty : files.log).string() + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("sed failed");
            break;
        }
    }
    if (!onEmptyFile)
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tailBytes));
}

void BM_SedSamePatterns(benchmark::State& state) {
    runSed(state, false);
}
BENCHMARK(BM_SedSamePatterns)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SedStartOnly(benchmark::State& state) {
    runSed(state, true);
}
BENCHMARK(BM_SedStartOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
