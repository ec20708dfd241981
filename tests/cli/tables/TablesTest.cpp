/*
 * Checks the folder, file, address and app-id tables that the tool builds from an environment, a
 * set of hosts and its data files. The environment is a lookup over a map made in each test, so
 * the machine's own variables play no part. Folders are computed first, and the file table is then
 * derived from them and the same lookup. Addresses depend on the given hosts, and app ids are
 * partly read from JSON.
 */
#include "cli/CliTestSupport.h"

#include <gtest/gtest.h>

namespace hn::cli {
namespace {

TEST(Tables, XdgFoldersMustBeAbsolute) {
    const std::vector<std::tuple<std::optional<std::string>, std::string>> cases = {
        {std::nullopt, "/home/u/.local/share"},
        {"", "/home/u/.local/share"},
        {"relative/data", "/home/u/.local/share"},
        {"/app/support", "/app/support"},
    };
    for (const auto& [value, expected] : cases) {
        std::map<std::string, std::string> env = {{"HOME", "/home/u"}};
        // An unset variable stays out of the map while an empty one is stored as an empty string;
        // both must end at the default below HOME, as must a relative path.
        if (value) {
            env["XDG_DATA_HOME"] = *value;
            env["XDG_CONFIG_HOME"] = *value;
        }
        const Dir dir = Dir::compute(test::lookupIn(env), "/opt/cli/_internal/haulnet_cli");
        EXPECT_EQ(dir.XDG_DATA_HOME, expected) << value.value_or("(unset)");
        EXPECT_EQ(dir.haulnet_cli_data, expected + "/haulnet-cli");
        // Both variables get the same value, so each row tests two defaults: `relative/data` gives
        // .local/share for data but .config for configuration.
        EXPECT_EQ(dir.XDG_CONFIG_HOME,
                  expected == "/app/support" ? "/app/support" : "/home/u/.config");
    }
}

TEST(Tables, FoldersFilesAndAddresses) {
    const auto env = test::lookupIn({{"HOME", "/h"}, {"XDG_DATA_HOME", "/x"}});
    const Dir dir = Dir::compute(env, "/s");
    EXPECT_EQ(dir.default_gamedir("ats"), "/x/haulnet-cli/American Truck Simulator/data");
    EXPECT_EQ(dir.default_prefixdir("ets2"), "/x/haulnet-cli/Euro Truck Simulator 2/prefix");
    // This path follows HOME even though XDG_DATA_HOME is /x here.
    EXPECT_EQ(dir.flatpak_steamdir, "/h/.local/share/Steam");
    EXPECT_EQ(dir.steamcmdpfx, "/x/haulnet-cli/steamcmd/pfx");

    const File file = File::compute(dir, env);
    // Only the first candidate follows XDG_DATA_HOME; the other two start at HOME. Comparing
    // vectors also fixes their order.
    EXPECT_EQ(file.loginusers_paths,
              (std::vector<std::string>{"/x/Steam/config/loginusers.vdf",
                                        "/h/.steam/config/loginusers.vdf",
                                        "/h/.steam/debian-installation/config/loginusers.vdf"}));
    EXPECT_EQ(file.inject_exe, "/s/haulnet-cli.exe");
    EXPECT_EQ(file.default_configfile, "/h/.config/haulnet-cli/haulnet-cli.conf");

    const URL url = URL::fromHosts({.codeHost = "https://code.example:8443/",
                                    .listHost = "list.example",
                                    .downloadHost = "dl.example",
                                    .failoverHost = "",
                                    .apiHost = "api.example",
                                    .contentHost = "cdn.example",
                                    .d3dcompilerpath = "",
                                    .ipcbrpath = ""});
    // The code host came with a scheme, a port and a closing slash. The slash is not doubled here,
    // and `code_host` below keeps only name and port.
    EXPECT_EQ(url.project, "https://code.example:8443/haulnet-cli/haulnet-cli");
    EXPECT_EQ(url.release, "https://code.example:8443/haulnet-cli/haulnet-cli/raw/master/RELEASE");
    EXPECT_EQ(url.rel_tarxz_tmpl("1.0"), "https://code.example:8443/haulnet-cli/haulnet-cli/"
                                         "releases/download/1.0/haulnet-cli-1.0.tar.xz");
    EXPECT_EQ(url.code_host, "code.example:8443");
    EXPECT_EQ(url.listurl, "https://list.example/files.json");
    EXPECT_EQ(url.dlurl, "dl.example");
    EXPECT_EQ(url.dlurlalt, ""); // not configured
    EXPECT_EQ(url.haulnet_api, "https://api.example/v2/version");
    EXPECT_EQ(url.steamcmdwin, "https://cdn.example/client/installer/steamcmd.zip");
    // Without a code host the result is empty, not a path that lacks its host.
    EXPECT_EQ(URL::fromHosts({}).rel_tarxz_tmpl("1.0"), "");
}

TEST(Tables, DataFilesLoad) {
    const AppId appid =
        AppId::load(test::dataFolder() + "/proton.json", test::dataFolder() + "/steamruntime.json");
    const std::string def = appid.protonDefaultVersion();
    // std::stod throws on an empty string, so the test has to stop here.
    ASSERT_FALSE(def.empty());
    EXPECT_TRUE(appid.proton_appid(def).has_value());
    // Proton 8.0 and newer run in the Steam Linux Runtime 3.0 "sniper"; the 2.0 "soldier"
    // (1391110) is the runtime of the older ones.
    EXPECT_GE(std::stod(def), 8.0);
    EXPECT_EQ(appid.steamruntimeLinux(), 1628350);
    EXPECT_EQ(AppId::game("ets2"), 227300);
    EXPECT_EQ(AppId::game("ats"), 270880);
}

} // namespace
} // namespace hn::cli
