// ServerResponse::parse of a server list at its size limit (2,000,000 bytes)
// against QJsonDocument::fromJson alone on the same bytes, the floor of any
// parse built on Qt's JSON reader. Both run in the same iteration, in turns
// (the order swaps every iteration so neither gets the warmer cache), and the
// counters give each one's mean and their ratio.

#include "services/servers/ServerResponse.h"

#include <QByteArray>
#include <QJsonDocument>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <vector>

namespace {

// One server as the service describes it, with the members the launcher
// ignores, so the reader does the work a real answer costs.
std::string serverObject(int id) {
    const char* game = id % 3 == 0 ? "ATS" : (id % 7 == 0 ? "FS22" : "ETS2");
    return "{\"id\":" + std::to_string(id) + ",\"game\":\"" + game + "\",\"ip\":\"203.0.113." +
           std::to_string(id % 250) + "\",\"port\":" + std::to_string(42000 + id % 100) +
           ",\"name\":\"Simulation " + std::to_string(id) +
           " [Europe] \\u00e9v\\u00e9nement\",\"shortname\":\"SIM" + std::to_string(id) +
           "\",\"idprefix\":\"S\",\"online\":" + (id % 5 ? "true" : "false") +
           ",\"players\":" + std::to_string(id * 37 % 4000) +
           ",\"queue\":" + std::to_string(id % 11) +
           ",\"maxplayers\":4200,\"mapid\":" + std::to_string(id % 12) +
           ",\"displayorder\":" + (id % 4 ? std::to_string(4000 - id) : "null") +
           ",\"speedlimiter\":1,\"collisions\":true,\"carsforplayers\":true,"
           "\"policecarsforplayers\":false,\"afkenabled\":true,\"event\":false,"
           "\"specialEvent\":false,\"promods\":false,\"syncdelay\":250}";
}

// A whole answer padded with blanks to exactly the limit.
QByteArray listAtLimit() {
    const std::size_t limit = hn::ServerResponse::maximumBytes;
    const std::string tail = "]}";
    std::string body = "{\"error\":false,\"response\":[";
    for (int id = 1;; ++id) {
        const std::string server = (id == 1 ? "" : ",") + serverObject(id);
        if (body.size() + server.size() + tail.size() > limit)
            break;
        body += server;
    }
    body += tail;
    body.insert(body.size() - 1, limit - body.size(), ' ');
    return QByteArray::fromStdString(body);
}

using Clock = std::chrono::steady_clock;

template <typename Work> double secondsOf(Work&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void BM_ParseAgainstFromJson(benchmark::State& state) {
    const QByteArray body = listAtLimit();
    if (hn::ServerResponse::parse(body).isEmpty()) {
        state.SkipWithError("the sample list did not parse");
        return;
    }
    std::vector<double> fromJson;
    std::vector<double> parse;
    std::vector<double> ratios;
    bool parseFirst = false;
    for (auto _ : state) {
        const auto floor = [&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(body)); };
        const auto full = [&] { benchmark::DoNotOptimize(hn::ServerResponse::parse(body)); };
        double floorSeconds = 0;
        double parseSeconds = 0;
        if (parseFirst) {
            parseSeconds = secondsOf(full);
            floorSeconds = secondsOf(floor);
        } else {
            floorSeconds = secondsOf(floor);
            parseSeconds = secondsOf(full);
        }
        fromJson.push_back(floorSeconds);
        parse.push_back(parseSeconds);
        ratios.push_back(parseSeconds / floorSeconds);
        parseFirst = !parseFirst;
    }
    state.counters["fromJson_ms"] = median(fromJson) * 1000;
    state.counters["parse_ms"] = median(parse) * 1000;
    state.counters["parse_per_fromJson"] = median(ratios);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * body.size() * 2);
}
BENCHMARK(BM_ParseAgainstFromJson)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
