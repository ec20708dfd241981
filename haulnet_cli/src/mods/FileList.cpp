/*
 * Turns the body of the file list into checked entries and maps a listed path to a place under the
 * mods folder. parseFileList checks the raw bytes, parses the JSON and passes each array element
 * through readEntry, so one bad entry rejects the whole list. modDestination is a separate step on
 * an entry's path and makes its own checks, so it does not depend on those of the parser.
 */
#include "mods/FileList.h"

#include "net/Md5.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace hn::cli {

namespace {

void requireAscii(std::string_view body) {
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (static_cast<unsigned char>(body[i]) > 0x7f) {
            throw FileListError("The file list is not ASCII text (a byte above 0x7f at position " +
                                std::to_string(i) + ")");
        }
    }
}

std::string stringMember(const nlohmann::json& item, const char* name, std::size_t index) {
    const auto found = item.find(name);
    if (found == item.end()) {
        throw FileListError("Entry " + std::to_string(index) + " has no \"" + name + "\"");
    }
    if (!found->is_string()) {
        throw FileListError("Entry " + std::to_string(index) + ": \"" + name +
                            "\" is not a string");
    }
    return found->get<std::string>();
}

// A path becomes names in the mods folder and words of the tool's own lines, so what JSON's
// escapes decode to counts: a control character or a letter beyond ASCII is refused, and the
// path is not repeated in the error, since the terminal would act on what it holds.
void requirePrintableAscii(const std::string& path, std::size_t index) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        if (byte < 0x20 || byte > 0x7e) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", byte);
            throw FileListError("Entry " + std::to_string(index) +
                                ": \"FilePath\" is not printable ASCII (the byte " + hex +
                                " at position " + std::to_string(i) + ")");
        }
    }
}

ModFile readEntry(const nlohmann::json& item, std::size_t index) {
    if (!item.is_object()) {
        throw FileListError("Entry " + std::to_string(index) + " is not an object");
    }
    ModFile file{stringMember(item, "Md5", index), stringMember(item, "FilePath", index)};
    // The path is checked before the Md5 because the Md5 error quotes it.
    requirePrintableAscii(file.filePath, index);
    if (!isMd5Text(file.md5)) {
        throw FileListError("Entry " + std::to_string(index) + " (" + file.filePath +
                            ") has the Md5 \"" + file.md5 +
                            "\", which is not 32 hexadecimal digits");
    }
    return file;
}

} // namespace

std::vector<ModFile> parseFileList(std::string_view body) {
    requireAscii(body);
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(body);
    } catch (const nlohmann::json::exception& error) {
        throw FileListError(error.what());
    }
    if (!document.is_object()) {
        throw FileListError("The file list is not a JSON object");
    }
    const auto files = document.find("Files");
    if (files == document.end() || !files->is_array()) {
        throw FileListError("The file list has no \"Files\" array");
    }
    std::vector<ModFile> list;
    list.reserve(files->size());
    for (std::size_t i = 0; i < files->size(); ++i) {
        // Entries are numbered from 1 in the errors.
        list.push_back(readEntry((*files)[i], i + 1));
    }
    // An empty list would leave update_mod with nothing to fetch, which looks the same as a mod
    // that is up to date.
    if (list.empty()) {
        throw FileListError("File list is empty");
    }
    return list;
}

std::filesystem::path modDestination(const std::filesystem::path& moddir,
                                     std::string_view filePath) {
    const auto refuse = [&](const char* why) {
        return UnsafeModPath("The file list entry \"" + std::string(filePath) + "\" " + why +
                             ", so it cannot be stored inside the mods folder " + moddir.string() +
                             ". Nothing was downloaded.");
    };
    if (!filePath.starts_with('/')) {
        throw refuse("does not begin with \"/\"");
    }
    // "//name" is an absolute path to some readers; no list of ours spells a file so.
    if (filePath.starts_with("//")) {
        throw refuse("begins with \"//\"");
    }
    // System calls take a path only up to its first NUL, so the file opened would not be the one
    // named.
    if (filePath.find('\0') != std::string_view::npos) {
        throw refuse("holds a NUL character");
    }
    std::filesystem::path destination = moddir;
    bool namesFile = false;
    std::string_view rest = filePath.substr(1);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // An empty or "." component names no folder: "/a//b" and "/a/./b" are "/a/b".
        if (name.empty() || name == ".") {
            continue;
        }
        // Only a whole component counts: "/a/../b" is refused, while "/a..b" is an ordinary name.
        if (name == "..") {
            throw refuse("has a \"..\" component");
        }
        // name is not empty and holds no "/", so the append goes one level down; an absolute
        // right-hand side would replace the destination instead.
        destination /= std::string(name);
        namesFile = true;
    }
    // Reached with "/" or "/./"; "/a/" does name a file, a.
    if (!namesFile) {
        throw refuse("names no file");
    }
    return destination;
}

} // namespace hn::cli
