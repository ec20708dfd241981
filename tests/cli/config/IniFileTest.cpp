#include "config/IniFile.h"

#include "kit/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace hn::cli {
namespace {

struct Lookup {
    const char* section;
    const char* key;
    std::optional<std::string> value;
};

struct FileCase {
    const char* what;
    const char* text;
    std::vector<Lookup> lookups;
};

TEST(IniFile, ReadsTheDialect) {
    const std::vector<FileCase> cases = {
        {"both delimiters, split at the first, trimmed",
         "[s]\n a = b = c \nx: y:z\n",
         {{"s", "a", "b = c"}, {"s", "x", "y:z"}}},
        {"keys without case, sections with case",
         "[Zelvor]\nGame-Directory = /g\n",
         {{"Zelvor", "game-directory", "/g"},
          {"Zelvor", "GAME-DIRECTORY", "/g"},
          {"zelvor", "game-directory", std::nullopt}}},
        {"whole-line comments only",
         "# top comment\n[s]\n; note\n  # indented comment\na = 1 # not a comment\n",
         {{"s", "a", "1 # not a comment"}}},
        {"continuation lines, blank lines inside kept",
         "[s]\na = one\n  two\n\n  three\n\nb = x\n",
         {{"s", "a", "one\ntwo\n\nthree"}, {"s", "b", "x"}}},
        {"empty value", "[s]\na =\n", {{"s", "a", ""}}},
        {"DEFAULT keys belong to every section",
         "[DEFAULT]\nbase = /d\n[s]\nown = 1\n",
         {{"s", "base", "/d"}, {"missing", "base", std::nullopt}}},
        {"interpolation and percent",
         "[DEFAULT]\nroot = /r\n[s]\nsub = %(root)s/sub\ndeep = %(sub)s/x\npct = 100%%\n",
         {{"s", "sub", "/r/sub"}, {"s", "deep", "/r/sub/x"}, {"s", "pct", "100%"}}},
    };
    for (const auto& c : cases) {
        const IniFile ini = IniFile::parse(c.text, "test.conf");
        for (const auto& lookup : c.lookups) {
            EXPECT_EQ(ini.get(lookup.section, lookup.key), lookup.value)
                << c.what << ": " << lookup.section << "/" << lookup.key;
        }
    }
}

TEST(IniFile, SyntaxErrorsNameTheProblem) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"a = 1\n[s]\n", "File contains no section headers."},
        {"[s]\n[s]\n", "section 's' already exists"},
        {"[s]\na = 1\nA = 2\n", "option 'a' in section 's' already exists"},
        {"[s]\njust words\n", "Source contains parsing errors"},
        {"[s]\n= value\n", "Source contains parsing errors"},
        {"[s]\na = \xff\n", "can't decode byte 0xff"},
    };
    for (const auto& [text, message] : cases) {
        try {
            IniFile::parse(text, "test.conf");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const IniError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
}

TEST(IniFile, BadReferencesFailOnlyWhenRead) {
    const IniFile ini = IniFile::parse(
        "[s]\nloop = %(loop)s\nmissing = %(nope)s\nlone = 5%\nfine = 1\n", "test.conf");
    EXPECT_EQ(ini.get("s", "fine"), "1");
    for (const char* key : {"loop", "missing", "lone"}) {
        EXPECT_THROW(ini.get("s", key), IniError) << key;
    }
}

// A value may be reached through references ten values deep (the value read and nine it
// refers to, one inside the other); one value more is refused as a loop would be.
TEST(IniFile, InterpolationGoesTenValuesDeepAndNoFurther) {
    std::string text = "[s]\nv1 = end\n";
    for (int i = 2; i <= 11; ++i) {
        text += "v" + std::to_string(i) + " = %(v" + std::to_string(i - 1) + ")s\n";
    }
    const IniFile ini = IniFile::parse(text, "test.conf");
    EXPECT_EQ(ini.get("s", "v10"), "end");
    try {
        ini.get("s", "v11");
        ADD_FAILURE() << "eleven values deep were read";
    } catch (const IniError& error) {
        EXPECT_NE(std::string(error.what()).find("Recursion limit exceeded in value substitution"),
                  std::string::npos)
            << error.what();
    }
}

// Each key names the one before it eight times: a file of a few hundred bytes
// asks for a value of gigabytes, or for millions of empty substitutions.
std::string eightfold(const std::string& first, int levels) {
    std::string text = "[zelvor]\nv0 = " + first + "\n";
    for (int i = 1; i <= levels; ++i) {
        text += "v" + std::to_string(i) + " = ";
        for (int n = 0; n < 8; ++n) {
            text += "%(v" + std::to_string(i - 1) + ")s";
        }
        text += "\n";
    }
    return text;
}

TEST(IniFile, SubstitutionIsBoundedInSize) {
    struct Case {
        const char* what;
        std::string text;
        std::string key;
    };
    const Case cases[] = {
        {"two mebibytes", eightfold(std::string(64, 'x'), 5), "v5"},
        {"two million empty values", eightfold("", 7), "v7"},
    };
    for (const Case& c : cases) {
        const IniFile ini = IniFile::parse(c.text, "test.conf");
        try {
            ini.get("zelvor", c.key);
            ADD_FAILURE() << c.what << " were read";
        } catch (const IniError& error) {
            EXPECT_NE(std::string(error.what()).find("Value substitution expands beyond 1048576 bytes"),
                      std::string::npos)
                << error.what();
        }
    }
    const IniFile within = IniFile::parse(eightfold(std::string(1000, 'x'), 2), "test.conf");
    EXPECT_EQ(within.get("zelvor", "v2"), std::string(64000, 'x'));
}

TEST(IniFile, Booleans) {
    for (const char* word : {"1", "yes", "TRUE", "On"}) {
        EXPECT_TRUE(IniFile::toBoolean(word)) << word;
    }
    for (const char* word : {"0", "no", "False", "OFF"}) {
        EXPECT_FALSE(IniFile::toBoolean(word)) << word;
    }
    EXPECT_THROW(IniFile::toBoolean("maybe"), std::invalid_argument);
    EXPECT_THROW(IniFile::toBoolean(""), std::invalid_argument);
}

TEST(IniFile, MissingFileIsEmpty) {
    const IniFile ini = IniFile::read("/nonexistent/haulnet-cli.conf");
    EXPECT_TRUE(ini.sections().empty());
}

TEST(IniFile, AFileLargerThanOneMebibyteIsRefused) {
    const testkit::TemporaryDirectory folder{"hn-ini"};
    const std::string line = "; " + std::string(1021, 'x') + "\n"; // 1 KiB
    std::string text = "[s]\nkey = 1\n";
    while (text.size() + line.size() <= (1u << 20)) {
        text += line;
    }
    text += std::string((1u << 20) - text.size(), ';');
    const auto path = folder.writeFile("fits.conf", text);
    EXPECT_EQ(IniFile::read(path.string()).get("s", "key"), "1");
    folder.writeFile("fits.conf", text + "\n");
    try {
        IniFile::read(path.string());
        FAIL() << "a file one byte over the bound was read";
    } catch (const IniError& error) {
        EXPECT_NE(std::string(error.what()).find("is larger than 1048576 bytes"), std::string::npos)
            << error.what();
    }
}

} // namespace
} // namespace hn::cli
