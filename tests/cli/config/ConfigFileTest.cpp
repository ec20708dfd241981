#include "config/ConfigFile.h"

#include "cli/CliTestSupport.h"
#include "kit/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace hn::cli {
namespace {

class ConfigFileTest : public ::testing::Test {
protected:
    ConfigFileTest() {
        args().wine = true;
        args().game = "zelvor";
        args().configfile = (folder.path() / "haulnet-cli.conf").string();
    }
    Args& args() { return tables.args; }
    void write(const std::string& text) { folder.writeFile("haulnet-cli.conf", text); }
    ConfigFile load() {
        Args& a = args();
        a.ets2 = a.game == "zelvor" || a.game == "ets2";
        a.ats = !a.ets2;
        a.singleplayer = a.game == "ets2" || a.game == "ats";
        ConfigFile config(context, a.configfile);
        config.parse_settings();
        return config;
    }
    std::string configError(const std::string& text) {
        write(text);
        try {
            load();
        } catch (const ConfigError& error) {
            return error.what();
        }
        return "(accepted)";
    }
    const std::string& data() const { return tables.dir.haulnet_cli_data; }

    testkit::TemporaryDirectory folder{"hn-conf"};
    test::Tables tables;
    Context context = tables.context();
    test::LogCapture log;
};

TEST_F(ConfigFileTest, NoFileGivesDefaultsAndTheCommandLine) {
    args().gamedir = "/cmd/game";
    load();
    EXPECT_EQ(args().gamedir, "/cmd/game");
    EXPECT_EQ(args().prefixdir, tables.dir.default_prefixdir("ets2"));
    EXPECT_EQ(args().game_options, "-nointro -64bit");
    EXPECT_EQ(args().moddir, tables.dir.default_moddir);
    EXPECT_EQ(args().rendering_backend, "gl");
    EXPECT_FALSE(args().protondir.has_value()); // Proton only
    EXPECT_TRUE(log.contains("** INFO **  Game directory: /cmd/game (Command line option)"));
    EXPECT_TRUE(log.contains("** INFO **  Log file: <empty> (Default)"));
    EXPECT_TRUE(log.contains("** INFO **  Whether to disable Steam Runtime: False (Default)"));
    EXPECT_TRUE(log.contains("** INFO **  Rendering backend: gl (Default)"));
}

TEST_F(ConfigFileTest, GameSectionFillsWhatTheCommandLineLeftOpen) {
    write("[zelvor]\n"
          "game-directory = games/ets2\n"
          "prefix-directory = /abs/prefix\n"
          "haulnet-directory =\n"
          "game-options = -64bit\n"
          "log-file = logs/cli.log\n"
          "flatpak-steam = yes\n"
          "rendering-backend = dx11\n"
          "[dravik]\ngame-directory = /ats\n");
    args().prefixdir = "/cmd/prefix";
    const ConfigFile config = load();
    EXPECT_EQ(args().gamedir, data() + "/games/ets2");
    EXPECT_EQ(args().prefixdir, "/cmd/prefix");
    EXPECT_EQ(args().moddir, tables.dir.default_moddir); // an empty path is "not set"
    EXPECT_EQ(args().game_options, "-64bit");
    EXPECT_EQ(config.logfile(), data() + "/logs/cli.log");
    EXPECT_EQ(args().flatpak_steam, true);
    EXPECT_EQ(args().disable_steamruntime, true); // Flatpak switches the runtime off
    EXPECT_EQ(args().rendering_backend, "dx11");
    EXPECT_TRUE(
        log.contains("** INFO **  Game directory: " + data() + "/games/ets2 (Configuration file)"));
    EXPECT_TRUE(log.contains("** INFO **  Disabling Steam Runtime for Flatpak"));
    EXPECT_TRUE(log.contains("** INFO **  Rendering backend: dx11 (Configuration file)"));
}

TEST_F(ConfigFileTest, TheCommandLineLogFileWinsEvenWhenEmpty) {
    write("[zelvor]\nlog-file = /from/file.log\n");
    struct Row {
        std::optional<std::string> option;
        std::string expected;
        const char* line;
    };
    const Row rows[] = {
        {std::nullopt, "/from/file.log", "Log file: /from/file.log (Configuration file)"},
        {"/cmd.log", "/cmd.log", "Log file: /cmd.log (Command line option)"},
        {"", "", "Log file: <empty> (Command line option)"},
    };
    for (const auto& row : rows) {
        args().logfile = row.option;
        const ConfigFile config(context, args().configfile);
        EXPECT_EQ(config.logfile(), row.expected) << row.line;
        EXPECT_TRUE(log.contains(std::string("** INFO **  ") + row.line)) << row.line;
    }
}

TEST_F(ConfigFileTest, BadValuesNameTheKey) {
    EXPECT_EQ(configError("[zelvor]\ndisable-steamruntime = maybe\n"),
              "  Name: disable-steamruntime\n  Error: Not a boolean: maybe");
    EXPECT_EQ(configError("[zelvor]\nrendering-backend = vulkan\n"),
              "  Name: rendering-backend\n  Error: Invalid value \"vulkan\" (Valid values are "
              "\"dx11\" or \"gl\")");
    EXPECT_EQ(configError("[thirdparty.x]\nexecutable = /x\nwants-rich-presence = sure\n"),
              "  Name: wants-rich-presence\n  Error: Not a boolean: sure");
    EXPECT_EQ(configError("[zelvor]\nwithout-rich-presence = maybe\n"),
              "  Name: without-rich-presence\n  Error: Not a boolean: maybe");
    EXPECT_NE(configError("key = before section\n").find("no section headers"), std::string::npos);
    // Another game's bad value is never read.
    EXPECT_EQ(configError("[dravik]\ndisable-steamruntime = maybe\n"), "(accepted)");
    // With an explicit backend the key is not read.
    args().rendering_backend = "gl";
    EXPECT_EQ(configError("[zelvor]\nrendering-backend = vulkan\n"), "(accepted)");
}

TEST_F(ConfigFileTest, ABadReferenceNamesTheKeyThatHoldsIt) {
    // Texts and choices alike.
    for (const char* key : {"game-options", "rendering-backend"}) {
        const std::string error = configError("[zelvor]\n" + std::string(key) + " = %(nope)s\n");
        EXPECT_EQ(error.rfind("  Name: " + std::string(key) + "\n  Error: ", 0), 0u) << error;
    }
}

TEST_F(ConfigFileTest, AValueThatSubstitutesItselfHugeIsABadValue) {
    std::string text = "[zelvor]\nv0 = " + std::string(64, 'x') + "\n";
    for (int i = 1; i <= 5; ++i) {
        const std::string before = "%(v" + std::to_string(i - 1) + ")s";
        text += "v" + std::to_string(i) + " = " + before + before + before + before + before +
                before + before + before + "\n";
    }
    const std::string error = configError(text + "game-options = %(v5)s\n");
    EXPECT_EQ(error.rfind("  Name: game-options\n  Error: Value substitution expands beyond "
                          "1048576 bytes",
                          0),
              0u)
        << error.substr(0, 200);
}

TEST_F(ConfigFileTest, ExtraProgramsApplyByGameAndWaitForTheLongest) {
    write("[thirdparty.zelvor.radio]\nexecutable = radio.exe\nwait = 3\n"
          "[thirdparty.dravik.other]\nexecutable = /other\nwait = 99\n"
          "[thirdparty.all]\nexecutable = C:\\tools\\all.exe\nwait = 10\n"
          "[thirdparty.a.b.c]\nexecutable = /abc\nwait = soon\n"
          "[thirdparty.noexe]\nwait = 50\n");
    const ConfigFile config = load();
    EXPECT_EQ(config.thirdparty_executables(),
              (std::vector<std::string>{data() + "/radio.exe", "C:\\tools\\all.exe", "/abc"}));
    EXPECT_EQ(config.thirdparty_wait(), 10);
}

TEST_F(ConfigFileTest, DiscordBridge) {
    struct Row {
        const char* game;
        const char* file;
        bool switchGiven;
        bool expectOff;
    };
    const Row rows[] = {
        {"ets2", "", false, true},
        {"ets2", "[thirdparty.rp]\nexecutable = /rp\nwants-rich-presence = on\n", false, false},
        {"zelvor", "", false, false},
        {"zelvor", "[zelvor]\nwithout-rich-presence = true\n", false, true},
        {"zelvor", "[zelvor]\nwithout-rich-presence = false\n", true, true},
    };
    for (const auto& row : rows) {
        args().game = row.game;
        args().without_wine_discord_ipc_bridge = row.switchGiven;
        write(row.file);
        load();
        EXPECT_EQ(args().without_wine_discord_ipc_bridge, row.expectOff) << row.game << row.file;
    }
}

TEST_F(ConfigFileTest, ProtonDirectoriesOnlyWithProton) {
    args().wine = false;
    args().proton = true;
    write("[zelvor]\nproton-directory = /opt/proton\n");
    load();
    EXPECT_EQ(args().protondir, "/opt/proton");
    EXPECT_EQ(args().steamruntimedir, tables.dir.default_steamruntimedir);
}

} // namespace
} // namespace hn::cli
