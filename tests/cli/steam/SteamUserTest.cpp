/*
 * Checks how Steam's text files are parsed and how the current Steam account name is picked out of
 * its login files. The first test feeds strings straight to the parser. The others build login
 * text with two helpers, write it to the paths that a fresh test context names, and compare the
 * answer of get_current_steam_user. Which files exist, what they hold and whether Proton or Wine
 * is chosen decide that answer, so the order of the writes matters.
 */
#include "cli/CliTestContext.h"
#include "steam/KeyValues.h"
#include "steam/SteamClient.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace hn::cli {
namespace {

namespace fs = std::filesystem;

// Nothing is escaped here or in user(), so ids and names must not hold quotes or backslashes.
std::string loginFile(const std::string& users) {
    return "\"users\"\n{\n" + users + "}\n";
}

// The key for the most recent flag is a parameter because its letter case varies between tests:
// both MostRecent and mostrecent have to be understood.
std::string user(const std::string& id, const std::string& name, const char* remember,
                 const char* recentKey, const char* recent) {
    return "\t\"" + id + "\"\n\t{\n\t\t\"AccountName\"\t\t\"" + name +
           "\"\n\t\t\"RememberPassword\"\t\t\"" + remember + "\"\n\t\t\"" + recentKey + "\"\t\t\"" +
           recent + "\"\n\t}\n";
}

TEST(KeyValues, ReadsSteamsTextFormatAndRefusesBrokenText) {
    // One input covers a comment line, an escaped quote and words without quotes. After C++ has
    // read the literal, the value of b is still written as c \"q\", and the parser must turn that
    // into c "q".
    const auto parsed = KeyValues::parse("// comment\n\"a\" { \"b\" \"c \\\"q\\\"\" bare word }\n");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed->child("a")->child("b")->text(), "c \"q\"");
    EXPECT_EQ(*parsed->child("a")->child("bare")->text(), "word");
    // In turn: a block left open, a closing brace where a value is due, a string without its end
    // quote, a key without a value, and a closing brace with no block.
    for (const char* broken : {"\"a\" {", "\"a\" }", "\"a\" \"unterminated", "\"a\"", "}"}) {
        EXPECT_FALSE(KeyValues::parse(broken)) << broken;
    }
    EXPECT_FALSE(KeyValues::parse(std::string(1000, '{')));
    const auto repeated = KeyValues::parse("\"a\" { \"b\" \"1\" \"b\" \"2\" \"c\" \"3\" }");
    ASSERT_TRUE(repeated);
    // Three pairs go in and two stay: the second b is dropped, and b keeps the value 1.
    ASSERT_EQ(repeated->child("a")->block()->size(), 2u);
    EXPECT_EQ(*repeated->child("a")->child("b")->text(), "1");
}

// A bottle's login file that is a FIFO is passed over at once (opening it to read would wait
// for a writer for good), and the next file still names the user.
TEST(CurrentSteamUser, ALoginFileThatIsAFifoIsPassedOverWithoutWaiting) {
    test::CliTestContext context;
    context.args.proton = false;
    context.args.wine_steam_dir = (context.home.path() / "bottle/Steam").string();
    fs::create_directories(context.home.path() / "bottle/Steam/config");
    ASSERT_EQ(::mkfifo((context.home.path() / "bottle/Steam/config/loginusers.vdf").c_str(), 0600),
              0);
    const auto& files = context.file.loginusers_paths;
    fs::create_directories(fs::path(files[0]).parent_path());
    std::ofstream(files[0]) << loginFile(user("1", "native", "1", "MostRecent", "1"));
    EXPECT_EQ(get_current_steam_user(context.ctx), "native");
}

TEST(CurrentSteamUser, TheRememberedMostRecentUserOfTheFirstFileThatHasOne) {
    test::CliTestContext context;
    context.args.proton = true;
    const auto& files = context.file.loginusers_paths;
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the next lookup. Writing to the same index again replaces the old text.
    const auto write = [&](std::size_t index, const std::string& text) {
        fs::create_directories(fs::path(files[index]).parent_path());
        std::ofstream(files[index]) << text;
    };
    EXPECT_EQ(get_current_steam_user(context.ctx), std::nullopt);
    // Neither file yields a user. The first cannot be parsed; in the second, one user is most
    // recent but not remembered, and the other is remembered but not most recent. Both flags must
    // be 1 in the same block.
    write(0, "\"users\" { broken");
    write(1, loginFile(user("1", "forgotten", "0", "MostRecent", "1") +
                       user("2", "older", "1", "MostRecent", "0")));
    EXPECT_EQ(get_current_steam_user(context.ctx), std::nullopt);
    write(2, loginFile(user("3", "player", "1", "mostrecent", "1")));
    EXPECT_EQ(get_current_steam_user(context.ctx), "player");
    // File 2 still names player, so this answer shows that the order of the paths decides.
    write(1, loginFile(user("4", "first", "1", "MostRecent", "1")));
    EXPECT_EQ(get_current_steam_user(context.ctx), "first");

    // With Wine the bottle's Steam comes first.
    context.args.proton = false;
    context.args.wine_steam_dir = (context.home.path() / "bottle/Steam").string();
    fs::create_directories(context.home.path() / "bottle/Steam/config");
    std::ofstream(context.home.path() / "bottle/Steam/config/loginusers.vdf")
        << loginFile(user("5", "bottled", "1", "MostRecent", "1"));
    EXPECT_EQ(get_current_steam_user(context.ctx), "bottled");
}

TEST(CurrentSteamUser, ReadsTheLoginFileAsOtherReadersOfItsFormatDo) {
    struct Case {
        const char* name;
        std::string text;
        const char* user;
    };
    const Case cases[] = {
        {"two users marked most recent: the first one listed, not the smaller id",
         loginFile(user("76561198000000009", "listed-first", "1", "MostRecent", "1") +
                   user("76561198000000002", "listed-second", "1", "MostRecent", "1")),
         "listed-first"},
        // Steam keeps a repeated key's first value, so the user's second block is not read.
        {"a user listed twice: the first block counts",
         loginFile(user("76561198000000001", "first-block", "1", "MostRecent", "0") +
                   user("76561198000000001", "second-block", "1", "MostRecent", "1") +
                   user("76561198000000002", "other", "1", "MostRecent", "1")),
         "other"},
        {"a UTF-8 byte order mark before the text",
         "\xEF\xBB\xBF" + loginFile(user("1", "marked", "1", "MostRecent", "1")), "marked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new context for each case keeps the login file of one case out of the next.
        test::CliTestContext context;
        context.args.proton = true;
        const fs::path file = context.file.loginusers_paths.front();
        fs::create_directories(file.parent_path());
        std::ofstream(file) << c.text;
        EXPECT_EQ(get_current_steam_user(context.ctx), c.user);
    }
}

} // namespace
} // namespace hn::cli
