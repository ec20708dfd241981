#pragma once

#include "kit/BuildPaths.h"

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

} // namespace hn::test::tool
