// The console path of a launch: tool output arriving in 4 KiB reads, decoded as one UTF-8
// stream with its line ends, appended to the bounded console, and the console's end
// classified after every append (as while the game has not loaded yet). Compared with
// appending the same reads to a plain byte string.
#include "engine/launch/ConsoleBuffer.h"
#include "engine/launch/ConsoleDecoder.h"
#include "engine/session/SessionActivity.h"
#include "platform/core/MemoryUserDefaults.h"

#include <QByteArray>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr qsizetype kTotalBytes = 50 * 1024 * 1024;
constexpr qsizetype kReadBytes = 4096;

// Terminal output: CR LF line ends, progress lines redrawn with a lone CR, some accented
// letters (two-byte characters that reads split now and then).
const std::vector<QByteArray>& reads() {
    static const std::vector<QByteArray> chunks = [] {
        QByteArray all;
        all.reserve(kTotalBytes + 256);
        for (int line = 0; all.size() < kTotalBytes; ++line) {
            if (line % 10 == 0)
                all += "Downloading core.scs  " + QByteArray::number(line % 100) + "%\r";
            else
                all += "** INFO **  Checking mod file " + QByteArray::number(line) +
                       " of the m\xc3\xb3"
                       "d \xe2\x80\x94 ok\r\n";
        }
        all.truncate(kTotalBytes);
        std::vector<QByteArray> out;
        for (qsizetype at = 0; at < all.size(); at += kReadBytes)
            out.push_back(all.mid(at, kReadBytes));
        return out;
    }();
    return chunks;
}

void consolePath(benchmark::State& state) {
    const bool classify = state.range(0) != 0;
    for (auto _ : state) {
        hn::ConsoleDecoder decoder;
        hn::ConsoleBuffer console;
        int issues = 0;
        for (const QByteArray& read : reads()) {
            console.append(decoder.decode(read));
            if (classify && console.classifyTail())
                ++issues;
        }
        console.append(decoder.finish());
        benchmark::DoNotOptimize(console.text().size());
        benchmark::DoNotOptimize(issues);
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}
BENCHMARK(consolePath)->Arg(1)->Arg(0)->ArgName("classify")->Unit(benchmark::kMillisecond);

// The same decoded reads recorded by the session activity of an attempt that has not
// loaded yet: each one is kept in the attempt's log and its stage log is searched for the
// stage markers.
void sessionLog(benchmark::State& state) {
    std::vector<QString> pieces;
    hn::ConsoleDecoder decoder;
    for (const QByteArray& read : reads())
        pieces.push_back(decoder.decode(read));
    hn::SessionActivity::Environment environment;
    environment.applicationVersion = QStringLiteral("bench");
    environment.systemVersion = QStringLiteral("bench");
    for (auto _ : state) {
        hn::MemoryUserDefaults defaults;
        hn::SessionActivity activity(defaults, environment);
        activity.begin(hn::GameKind::ets2);
        for (const QString& piece : pieces)
            activity.append(piece);
        benchmark::DoNotOptimize(activity.recentLog().size());
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}
BENCHMARK(sessionLog)->Unit(benchmark::kMillisecond);

void plainAppend(benchmark::State& state) {
    for (auto _ : state) {
        QByteArray text;
        for (const QByteArray& read : reads())
            text += read;
        benchmark::DoNotOptimize(text.size());
    }
    state.SetBytesProcessed(state.iterations() * kTotalBytes);
}
BENCHMARK(plainAppend)->Unit(benchmark::kMillisecond);

} // namespace
