#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hn::cli {

// One file of the mod as the service lists it.
struct ModFile {
    std::string md5;
    std::string filePath; // inside the mod, beginning with "/"
};

// The list is refused as a whole: the text says what is wrong with it.
class FileListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An entry whose path would put a file outside the mods folder.
class UnsafeModPath : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the service's files.json (pure ASCII JSON with a "Files" array of objects carrying
// "Md5" and "FilePath"). Throws FileListError for anything else, including an empty list.
std::vector<ModFile> parseFileList(std::string_view body);

// Where `filePath` lands inside `moddir`: the path with its empty and "." components
// collapsed, so the file is written and checked at one plain path. A path that does not begin
// with a single "/", holds a ".." component or a NUL, or names no file is refused with
// UnsafeModPath, so nothing a list says can make us write outside the mods folder.
std::filesystem::path modDestination(const std::filesystem::path& moddir,
                                     std::string_view filePath);

} // namespace hn::cli
