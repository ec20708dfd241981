#pragma once

#include "kit/BuildPaths.h"
#include "kit/Ed25519KeyPair.h"
#include "kit/HttpsServer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace hn::test::tool {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The test build's CLI folder (the program, and `_internal` with RELEASE and the data files),
// with the injector stand-in the tool needs to find beside its data.
inline std::filesystem::path builtTool() {
    const std::filesystem::path built = testkit::BuildPaths::cliTestHostsDir();
    if (!std::filesystem::exists(built / "_internal/haulnet_cli/haulnet-cli.exe"))
        writeFile(built / "_internal/haulnet_cli/haulnet-cli.exe", "MZ injector stand-in");
    return built;
}

// A copy of the test build's CLI folder at `folder`, installed as release `tag`.
inline void installCopy(const std::filesystem::path& folder, const std::string& tag) {
    std::filesystem::create_directories(folder.parent_path());
    std::filesystem::copy(builtTool(), folder,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::copy_symlinks);
    writeFile(folder / "_internal/RELEASE", tag + "\n");
}

// Where the self-update fetches release `tag`'s archive.
inline std::string releaseAsset(const std::string& tag) {
    return "/haulnet-cli/haulnet-cli/releases/download/" + tag + "/haulnet-cli-" + tag + ".tar.xz";
}

// Packs `staging` into `archive` as a release is packed (`tar -cJf X -C staging .`) and serves
// it as release `tag`: the asset, its signature by `key`, and the RELEASE file that names it.
// False when the archive could not be made.
inline bool serveRelease(testkit::HttpsServer& server, const testkit::Ed25519KeyPair& key,
                         const std::string& tag, const std::filesystem::path& staging,
                         const std::filesystem::path& archive) {
    const std::string pack = "tar -cJf '" + archive.string() + "' -C '" + staging.string() + "' .";
    if (std::system(pack.c_str()) != 0)
        return false;
    const std::string bytes = readFile(archive);
    const std::string asset = releaseAsset(tag);
    server.serveFile("/haulnet-cli/haulnet-cli/raw/master/RELEASE", tag + "\n");
    server.serveFile(asset, bytes);
    server.serveFile(asset + ".sig", key.signBase64(bytes));
    return true;
}

} // namespace hn::test::tool
