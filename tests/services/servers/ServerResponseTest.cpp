/*
 * Checks how the body of a server list answer becomes a list of servers or a typed refusal,
 * without any network. Most tests build a body from ServerJson and serverList, vary one detail,
 * and pass a table of cases to expectOutcomes, which compares the kind of error thrown by the
 * parser with the expected one. Where the content matters, idsOf or the parsed servers themselves
 * are compared. The last test leaves the parser aside and computes a server's occupancy directly.
 */
#include "services/servers/ServerResponse.h"

#include "ServerListJson.h"
#include "services/servers/ServerListError.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace hn {
namespace {

using Kind = ServerListError::Kind;
using test::ServerJson;
using test::serverList;

// The kind of refusal, or none when the body parses.
std::optional<Kind> refusal(const std::string& body) {
    // Only the parser's own error type is turned into a value. Any other exception escapes and
    // fails the test instead of passing for a refusal.
    try {
        ServerResponse::parse(QByteArray::fromStdString(body));
        return std::nullopt;
    } catch (const ServerListError& error) {
        return error.kind();
    }
}

// A refused body throws here and fails the calling test, so an empty result means a list that was
// accepted and had nothing to keep. The parser's order is preserved.
std::vector<qint64> idsOf(const std::string& body) {
    std::vector<qint64> ids;
    for (const TruckServer& server : ServerResponse::parse(QByteArray::fromStdString(body)))
        ids.push_back(server.id);
    return ids;
}

// `body` grown to `size` bytes with blanks before its closing brace.
std::string paddedTo(std::string body, std::size_t size) {
    // `size` must not be smaller than the body: the subtraction is unsigned and would wrap to a
    // huge count. A body of 120 bytes grown to 2'000'000 gets 1'999'880 blanks, and the brace
    // stays last.
    body.insert(body.size() - 1, size - body.size(), ' ');
    return body;
}

// Repeats whole strings, so characters of several bytes and JSON escapes stay intact.
std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// An empty `error` means that the body must be accepted.
struct Case {
    const char* name;
    std::string body;
    std::optional<Kind> error;
};

// A mismatch does not stop the loop, so one run reports every wrong case by its name.
void expectOutcomes(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(refusal(c.body), c.error) << c.name;
}

TEST(ServerResponseParse, BoundsTheBodyBeforeDecodingIt) {
    const std::string list = serverList({ServerJson{}});
    // The last body is too long and also not JSON. Getting the length error for it shows that the
    // size is checked before any decoding.
    expectOutcomes({
        {"atLimit", paddedTo(list, 2'000'000), std::nullopt},
        {"overLimit", paddedTo(list, 2'000'001), Kind::dataLengthExceedsMaximum},
        {"overLimitNotJson", std::string(2'000'001, '['), Kind::dataLengthExceedsMaximum},
    });
    // Acceptance alone would not show that the padded list was read to its end, so the id is
    // compared too.
    EXPECT_EQ(idsOf(paddedTo(list, 2'000'000)), std::vector<qint64>{1});
}

TEST(ServerResponseParse, ReadsTheErrorFlagAsBooleanOrTextInAnyCase) {
    const ServerJson one;
    // Two kinds of refusal are kept apart: a boolean or text that does not say false is an answer
    // reporting an error, while a number, list or object has the wrong JSON type and is a decoding
    // error. A missing flag and null both count as no error. Text is compared without regard to
    // case but not trimmed, so " false" is refused.
    expectOutcomes({
        {"missing", serverList({one}, ""), std::nullopt},
        {"null", serverList({one}, "null"), std::nullopt},
        {"false", serverList({one}, "false"), std::nullopt},
        {"textFalse", serverList({one}, "\"false\""), std::nullopt},
        {"textFalseUpper", serverList({one}, "\"FALSE\""), std::nullopt},
        {"textFalseMixed", serverList({one}, "\"fAlSe\""), std::nullopt},
        {"true", serverList({one}, "true"), Kind::cannotParseResponse},
        {"textTrue", serverList({one}, "\"true\""), Kind::cannotParseResponse},
        {"textTrueMixed", serverList({one}, "\"TrUe\""), Kind::cannotParseResponse},
        {"leadingBlank", serverList({one}, "\" false\""), Kind::cannotParseResponse},
        {"trailingBlank", serverList({one}, "\"false \""), Kind::cannotParseResponse},
        {"otherWord", serverList({one}, "\"no\""), Kind::cannotParseResponse},
        {"emptyText", serverList({one}, "\"\""), Kind::cannotParseResponse},
        {"zero", serverList({one}, "0"), Kind::decoding},
        {"one", serverList({one}, "1"), Kind::decoding},
        {"list", serverList({one}, "[]"), Kind::decoding},
        {"object", serverList({one}, "{}"), Kind::decoding},
        // The flag is read before the list, so its refusal comes first.
        {"badFlagWithoutList", "{\"error\":\"maybe\"}", Kind::cannotParseResponse},
    });
}

TEST(ServerResponseParse, RefusesDocumentsOfAnotherShape) {
    // Cutting after 40 characters ends the text inside the key "game" of the first server. The
    // 100'000 open brackets must end in an ordinary decoding error and not exhaust the stack. An
    // empty list is a valid answer, and unknown keys beside it are ignored.
    expectOutcomes({
        {"empty", "", Kind::decoding},
        {"notJson", "<html>busy</html>", Kind::decoding},
        {"truncated", serverList({ServerJson{}}).substr(0, 40), Kind::decoding},
        {"topLevelList", "[" + ServerJson{}.json() + "]", Kind::decoding},
        {"noList", "{\"error\":false}", Kind::decoding},
        {"listIsObject", "{\"response\":{}}", Kind::decoding},
        {"listIsNull", "{\"response\":null}", Kind::decoding},
        {"serverIsNumber", "{\"response\":[1]}", Kind::decoding},
        {"deeplyNested", "{\"response\":" + std::string(100'000, '[') + "}", Kind::decoding},
        {"emptyList", "{\"response\":[]}", std::nullopt},
        {"otherEnvelopeKeys", "{\"response\":[],\"count\":0,\"errors\":\"x\"}", std::nullopt},
    });
}

TEST(ServerResponseParse, RequiresEveryFieldWithItsJsonType) {
    // Starts from a valid server and lets the case spoil one field, so a refusal can only come
    // from that field. Most members hold raw JSON, so a value such as "\"10\"" writes text where a
    // number belongs.
    const auto with = [](auto change) {
        ServerJson server;
        change(server);
        return serverList({server});
    };
    // Written out by hand because ServerJson cannot leave out a name.
    const std::string missingName =
        "{\"response\":[{\"id\":1,\"game\":\"ETS2\",\"online\":true,\"players\":1,"
        "\"queue\":0,\"maxplayers\":2}]}";
    // Here every field is present, but the id is under "ID": keys are matched with their case.
    const std::string upperCaseKey =
        "{\"response\":[{\"ID\":1,\"game\":\"ETS2\",\"name\":\"a\",\"online\":true,"
        "\"players\":1,\"queue\":0,\"maxplayers\":2}]}";
    // 9223372036854775807 is the largest 64-bit value and passes; one more is refused rather than
    // rounded or wrapped. 10.0 passes as a whole number, 10.5 does not. Null is accepted for
    // displayorder but not for players.
    expectOutcomes({
        {"missingName", missingName, Kind::decoding},
        {"keyOfOtherCase", upperCaseKey, Kind::decoding},
        {"playersAsText", with([](ServerJson& s) { s.players = "\"10\""; }), Kind::decoding},
        {"playersFraction", with([](ServerJson& s) { s.players = "10.5"; }), Kind::decoding},
        {"playersNull", with([](ServerJson& s) { s.players = "null"; }), Kind::decoding},
        {"queueOutOfRange", with([](ServerJson& s) { s.queue = "1e30"; }), Kind::decoding},
        {"maxOverInt64", with([](ServerJson& s) { s.maxplayers = "9223372036854775808"; }),
         Kind::decoding},
        {"onlineAsOne", with([](ServerJson& s) { s.online = "1"; }), Kind::decoding},
        {"onlineAsText", with([](ServerJson& s) { s.online = "\"true\""; }), Kind::decoding},
        {"displayorderAsText", with([](ServerJson& s) { s.displayorder = "\"3\""; }),
         Kind::decoding},
        {"displayorderFraction", with([](ServerJson& s) { s.displayorder = "0.5"; }),
         Kind::decoding},
        {"displayorderNull", with([](ServerJson& s) { s.displayorder = "null"; }), std::nullopt},
        {"integralFloat", with([](ServerJson& s) { s.players = "10.0"; }), std::nullopt},
        {"maxAtInt64", with([](ServerJson& s) { s.maxplayers = "9223372036854775807"; }),
         std::nullopt},
        {"unknownKeys", with([](ServerJson& s) { s.extra = "\"ip\":\"x\",\"mod\":{\"a\":[1]}"; }),
         std::nullopt},
    });
}

TEST(ServerResponseParse, DecodesEveryField) {
    // Each value differs from the others and from the defaults, so two swapped fields would show.
    // The name carries a JSON escape that must come out as one letter. The largest 64-bit number
    // would not survive a detour through a double, which cannot hold it exactly.
    ServerJson server{.id = 41,
                      .game = "ATS",
                      .name = "Arcade \\u00e9",
                      .online = "false",
                      .players = "7",
                      .queue = "3",
                      .maxplayers = "9223372036854775807",
                      .displayorder = "-5"};
    const QList<TruckServer> servers =
        ServerResponse::parse(QByteArray::fromStdString(serverList({server})));
    // Stops here if the size is wrong, because the next line reads the first element.
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers[0], (TruckServer(41, QStringLiteral("ATS"), QStringLiteral("Arcade é"), false,
                                       7, 3, 9223372036854775807LL, -5)));
}

TEST(ServerResponseParse, OneImplausibleServerOfAnyGameRefusesTheAnswer) {
    const ServerJson ok{.id = 1};
    // This game is dropped from the result, yet its servers are still checked: the refusal has to
    // come before the filtering.
    const auto other = [](std::int64_t id) { return ServerJson{.id = id, .game = "FS22"}; };
    // One bad entry refuses the whole list, not just itself. Ids must be unique across games, as
    // the ETS2 and ATS servers sharing id 1 show. Zero is the lowest valid count, and an id of 0
    // is accepted as well.
    expectOutcomes({
        {"duplicateId", serverList({ok, ServerJson{.id = 1, .game = "ATS"}}),
         Kind::cannotParseResponse},
        {"duplicateIdInDroppedGame", serverList({ok, other(5), other(5)}),
         Kind::cannotParseResponse},
        {"negativePlayers", serverList({ok, ServerJson{.id = 2, .players = "-1"}}),
         Kind::cannotParseResponse},
        {"negativeMax", serverList({ok, ServerJson{.id = 2, .maxplayers = "-1"}}),
         Kind::cannotParseResponse},
        {"negativeQueueInDroppedGame",
         serverList({ok, ServerJson{.id = 2, .game = "FS22", .queue = "-3"}}),
         Kind::cannotParseResponse},
        {"serviceError", serverList({ok}, "true"), Kind::cannotParseResponse},
        {"zeroCounts",
         serverList({ServerJson{.id = 0, .players = "0", .queue = "0", .maxplayers = "0"}}),
         std::nullopt},
    });
}

TEST(ServerResponseParse, CountsNameLengthInUserPerceivedCharacters) {
    const auto named = [](const std::string& name) {
        return serverList({ServerJson{.name = name}});
    };
    // One such sequence takes 18 bytes in UTF-8 and 8 units in UTF-16, so 199 of them make 3582
    // bytes or 1592 units. They pass only if the length is counted in whole characters.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D"
                               "\xF0\x9F\x91\xA7"; // man, ZWJ, woman, ZWJ, girl: one character
    const std::string accented = "e\xCC\x81";      // e and a combining acute: one character
    // A name must stay below 200 characters. The escaped case fills 1194 characters of JSON but
    // decodes to 199 letters, so the length is taken after decoding.
    expectOutcomes({
        {"199", named(std::string(199, 'a')), std::nullopt},
        {"200", named(std::string(200, 'a')), Kind::cannotParseResponse},
        {"199Emoji", named(repeated(family, 199)), std::nullopt},
        {"200Emoji", named(repeated(family, 200)), Kind::cannotParseResponse},
        {"199Combined", named(repeated(accented, 199)), std::nullopt},
        {"200Combined", named(repeated(accented, 200)), Kind::cannotParseResponse},
        {"199Escaped", named(repeated("\\u00e9", 199)), std::nullopt},
    });
}

TEST(ServerResponseParse, KeepsOnlyTheTwoGamesInDisplayOrder) {
    // Game names must match exactly, so other case, a shorter name or a trailing blank drops the
    // server without refusing the list.
    EXPECT_EQ(idsOf(serverList({
                  ServerJson{.id = 1, .game = "ETS2"},
                  ServerJson{.id = 2, .game = "ets2"},
                  ServerJson{.id = 3, .game = "ATS"},
                  ServerJson{.id = 4, .game = "ETS"},
                  ServerJson{.id = 5, .game = "ATS "},
              })),
              (std::vector<qint64>{1, 3}));
    // The server without a display order lands between orders 1 and 3, because its id, 2, takes
    // the place of the missing value.
    EXPECT_EQ(idsOf(serverList({
                  ServerJson{.id = 10, .displayorder = "3"},
                  ServerJson{.id = 11, .displayorder = "1"},
                  ServerJson{.id = 2},
              })),
              (std::vector<qint64>{11, 2, 10}));
    // Servers 7, 4 and 9 all sort as 4, the middle one by its id, and keep the order of the
    // answer. Null counts as missing, so server 8 sorts as 8. The smallest 64-bit order must come
    // first, which a comparison by subtraction could get wrong through overflow.
    EXPECT_EQ(idsOf(serverList({
                  ServerJson{.id = 7, .displayorder = "4"},
                  ServerJson{.id = 4},
                  ServerJson{.id = 9, .displayorder = "4"},
                  ServerJson{.id = 8, .displayorder = "null"},
                  ServerJson{.id = 1, .displayorder = "-9223372036854775808"},
              })),
              (std::vector<qint64>{1, 7, 4, 9, 8}));
    // A list with nothing left after filtering is still a success.
    EXPECT_TRUE(idsOf(serverList({ServerJson{.game = "FS22"}})).empty());
}

TEST(TruckServer, OccupancyIsTheShareOfPlacesCappedAtFull) {
    // Zero or negative places give 0 instead of a division by zero, and negative players give 0
    // too. 150 players on 100 places are capped at 1.
    const struct {
        qint64 players;
        qint64 maxplayers;
        double occupancy;
    } cases[] = {
        {25, 100, 0.25}, {150, 100, 1.0}, {10, 0, 0.0}, {0, 0, 0.0}, {2500, 3000, 2500.0 / 3000.0},
        {5, -1, 0.0},    {-5, 10, 0.0},
    };
    for (const auto& c : cases) {
        // Built directly, because the parser refuses negative counts and such a server could not
        // come from it.
        const TruckServer server(1, "ETS2", "a", true, c.players, 0, c.maxplayers, std::nullopt);
        // Exact comparison of doubles is fine here: 0.25 is representable, and 2500.0 / 3000.0 is
        // the same division on both sides.
        EXPECT_EQ(server.occupancy(), c.occupancy) << c.players << " of " << c.maxplayers;
    }
}

} // namespace
} // namespace hn
