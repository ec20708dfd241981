// The server list of the web API (ServerResponse::parse): any bytes either parse into a list
// that keeps every promise of the parser or are refused with a ServerListError; anything else
// (a crash, a sanitizer report, another exception, a broken promise) is a finding.
#include "QtFuzzInput.h"

#include "services/servers/ServerListError.h"
#include "services/servers/ServerResponse.h"

#include <QSet>
#include <QTextBoundaryFinder>
#include <limits>

namespace {

qsizetype characters(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

void requirePromisesKept(const QList<hn::TruckServer>& servers) {
    QSet<qint64> ids;
    qint64 previousKey = std::numeric_limits<qint64>::min();
    for (const hn::TruckServer& server : servers) {
        const qint64 key = server.displayorder.value_or(server.id);
        const bool kept =
            (server.game == QLatin1StringView("ETS2") || server.game == QLatin1StringView("ATS")) &&
            server.players >= 0 && server.queue >= 0 && server.maxplayers >= 0 &&
            characters(server.name) < hn::ServerResponse::nameLimit && !ids.contains(server.id) &&
            key >= previousKey && server.occupancy() >= 0.0 && server.occupancy() <= 1.0;
        hn::fuzz::require(kept, "every listed server keeps the parser's promises");
        ids.insert(server.id);
        previousKey = key;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Not copied: a read past the input's end is a finding, not a read of a terminating zero.
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        requirePromisesKept(hn::ServerResponse::parse(bytes));
    } catch (const hn::ServerListError&) {
        // A refusal is a correct answer to bad input.
    }
    return 0;
}
