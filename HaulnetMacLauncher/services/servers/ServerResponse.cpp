/*
 * Turns the bytes of a server-list answer into the sorted list of ETS2 and ATS servers, or throws
 * a ServerListError. The size is bounded first, then the JSON is decoded with a type check on each
 * field used, and only then are the error flag, the ids and the values judged. A wrong shape is
 * reported as decoding, a well-formed answer that is not acceptable as cannotParseResponse. One
 * bad record rejects the whole answer, so a caller never gets a partial list. Nothing is kept
 * between calls.
 */
#include "services/servers/ServerResponse.h"

#include "services/servers/ServerListError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace hn {
namespace {

using ListKind = ServerListError::Kind;

[[noreturn]] void notTheListShape(const QString& what) {
    throw ServerListError(ListKind::decoding,
                          "the server list answer is not in the expected form: " +
                              what.toStdString());
}

[[noreturn]] void refused(const std::string& why) {
    throw ServerListError(ListKind::cannotParseResponse,
                          "the server list answer was refused: " + why);
}

// The index counts from 0, so the first element of the list is reported as server 0.
QString where(qsizetype index, QLatin1StringView key) {
    return QStringLiteral("server %1, \"%2\"").arg(index).arg(key);
}

// A JSON number with an integral value that fits 64 bits; 3.0 counts, 3.5
// and 1e30 do not. Two defaults tell "not convertible" from a real value.
qint64 integerAt(const QJsonObject& server, QLatin1StringView key, qsizetype index) {
    const QJsonValue value = server.value(key);
    const qint64 low = value.toInteger(0);
    // A missing key, a text or 3.5 gives 0 from the first call and 1 from the second, so the two
    // differ and it is refused; a real 0 gives 0 both times and passes.
    if (low != value.toInteger(1))
        notTheListShape(where(index, key) + QStringLiteral(" is missing or not an integer"));
    return low;
}

std::optional<qint64> optionalIntegerAt(const QJsonObject& server, QLatin1StringView key,
                                        qsizetype index) {
    const QJsonValue value = server.value(key);
    // Absent and null both mean no value. Anything else must be an integer: a text here fails the
    // whole answer instead of being dropped.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return integerAt(server, key, index);
}

QString textAt(const QJsonObject& server, QLatin1StringView key, qsizetype index) {
    const QJsonValue value = server.value(key);
    if (!value.isString())
        notTheListShape(where(index, key) + QStringLiteral(" is missing or not a text"));
    return value.toString();
}

bool booleanAt(const QJsonObject& server, QLatin1StringView key, qsizetype index) {
    const QJsonValue value = server.value(key);
    if (!value.isBool())
        notTheListShape(where(index, key) + QStringLiteral(" is missing or not true or false"));
    return value.toBool();
}

TruckServer decodeServer(const QJsonValue& value, qsizetype index) {
    if (!value.isObject())
        notTheListShape(QStringLiteral("server %1 is not an object").arg(index));
    const QJsonObject server = value.toObject();
    return TruckServer(integerAt(server, QLatin1StringView("id"), index),
                       textAt(server, QLatin1StringView("game"), index),
                       textAt(server, QLatin1StringView("name"), index),
                       booleanAt(server, QLatin1StringView("online"), index),
                       integerAt(server, QLatin1StringView("players"), index),
                       integerAt(server, QLatin1StringView("queue"), index),
                       integerAt(server, QLatin1StringView("maxplayers"), index),
                       optionalIntegerAt(server, QLatin1StringView("displayorder"), index));
}

// The service has sent the flag as a Boolean and as a text in any letter
// case, so both are read; anything else in a text is no answer we know.
std::optional<bool> errorFlag(const QJsonObject& envelope) {
    const QJsonValue value = envelope.value(QLatin1StringView("error"));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isBool())
        return value.toBool();
    // A number, list or object is a wrong shape (decoding); an unknown word, further down, is a
    // refusal (cannotParseResponse).
    if (!value.isString())
        notTheListShape(QStringLiteral("\"error\" is neither true, false nor a text"));
    // Only letter case is evened out: "TRUE" counts as true, while " true" with a blank is
    // refused.
    const QString word = value.toString().toLower();
    if (word == QLatin1StringView("true"))
        return true;
    if (word == QLatin1StringView("false"))
        return false;
    refused("its error flag is a text other than true or false");
}

// Counts characters as a reader sees them, so a letter with a combining accent is one. It stops as
// soon as the count is reached and does not walk the rest of a long text.
bool hasAtLeastCharacters(const QString& text, qsizetype count) {
    if (text.size() < count)
        return false; // every character takes at least one UTF-16 unit
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    // The finder starts at position 0 and each step lands on the end of one character: "abc" gives
    // 1, 2, 3 and then -1.
    while (finder.toNextBoundary() != -1) {
        if (++characters >= count)
            return true;
    }
    return false;
}

void requireUniqueIds(const QList<TruckServer>& servers) {
    QSet<qint64> ids;
    ids.reserve(servers.size());
    for (const TruckServer& server : servers)
        ids.insert(server.id);
    // A set keeps one of each id, so 7, 7, 9 leaves two entries for three servers and is refused.
    if (ids.size() < servers.size())
        refused("two servers have the same id");
}

void requirePlausible(const QList<TruckServer>& servers) {
    for (const TruckServer& server : servers) {
        // Zero is allowed, and players is not compared with maxplayers.
        if (server.players < 0 || server.queue < 0 || server.maxplayers < 0)
            refused("server " + std::to_string(server.id) + " has a negative player count");
        // The limit itself is already too long: the longest name accepted has nameLimit - 1
        // characters.
        if (hasAtLeastCharacters(server.name, ServerResponse::nameLimit))
            refused("server " + std::to_string(server.id) + " has a name of " +
                    std::to_string(ServerResponse::nameLimit) + " characters or more");
    }
}

// The match is exact, letter case included; a server of another game is left out without an error.
bool isSupportedGame(const TruckServer& server) {
    return server.game == QLatin1StringView("ETS2") || server.game == QLatin1StringView("ATS");
}

// A server without a displayorder is placed by its id, so id 5 without one sorts between the
// orders 4 and 6.
qint64 sortKey(const TruckServer& server) {
    return server.displayorder.value_or(server.id);
}

} // namespace

ServerResponse ServerResponse::decode(const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        notTheListShape(QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        notTheListShape(QStringLiteral("the answer is not a JSON object"));
    const QJsonObject envelope = document.object();

    ServerResponse decoded;
    // The flag is only recorded here and parse() acts on it, so an answer that reports an error
    // but has no list fails as decoding.
    decoded.error = errorFlag(envelope);
    const QJsonValue servers = envelope.value(QLatin1StringView("response"));
    if (!servers.isArray())
        notTheListShape(QStringLiteral("\"response\" is missing or not a list"));
    // An empty list is valid and gives an empty result, not an error.
    const QJsonArray list = servers.toArray();
    decoded.response.reserve(list.size());
    for (qsizetype index = 0; index < list.size(); ++index)
        decoded.response.append(decodeServer(list.at(index), index));
    return decoded;
}

QList<TruckServer> ServerResponse::parse(const QByteArray& data) {
    // Checked before any parsing, so an oversized body costs no decoding; exactly maximumBytes
    // still passes.
    if (data.size() > maximumBytes)
        throw ServerListError(ListKind::dataLengthExceedsMaximum,
                              "the server list answer is " + std::to_string(data.size()) +
                                  " bytes, more than the " + std::to_string(maximumBytes) +
                                  " allowed");
    ServerResponse envelope = decode(data);
    // A flag that is absent or null counts as no error.
    if (envelope.error.value_or(false))
        refused("the service reported an error instead of the list");
    // Both checks look at the servers of every game: a bad record anywhere
    // means the answer as a whole cannot be trusted.
    requireUniqueIds(envelope.response);
    requirePlausible(envelope.response);

    QList<TruckServer> servers = std::move(envelope.response);
    servers.removeIf([](const TruckServer& server) { return !isSupportedGame(server); });
    // Stable, so servers with equal keys, such as id 5 without an order and another with order 5,
    // keep the order in which the service sent them.
    std::stable_sort(
        servers.begin(), servers.end(),
        [](const TruckServer& a, const TruckServer& b) { return sortKey(a) < sortKey(b); });
    return servers;
}

} // namespace hn
