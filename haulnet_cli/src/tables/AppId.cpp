/*
 * Loads two JSON data files and answers lookups of Steam application numbers from them. load()
 * checks only that each file parses and holds an object at the top. Single entries are checked
 * when asked for, so a missing or mistyped entry gives an empty result instead of an error.
 */
#include "tables/AppId.h"

#include "core/Environment.h"
#include "core/FatalError.h"
#include "core/SmallFile.h"

#include <stdexcept>
#include <system_error>

namespace hn::cli {
namespace {

// Data files are small; anything larger is not ours.
constexpr std::size_t maxDataFileBytes = 1u << 20;

// Turns both read errors and oversize into runtime_error, so that loadJson() can put its label in
// front of either.
std::string readDataFile(const std::string& path) {
    std::string text;
    try {
        text = readSmallFile(path, maxDataFileBytes);
    } catch (const std::system_error& error) {
        const int number = error.code().value();
        throw std::runtime_error("[Errno " + std::to_string(number) + "] " + osErrorText(number) +
                                 ": '" + path + "'");
    }
    // A text of exactly 1048576 bytes still passes; one byte more is refused.
    if (text.size() > maxDataFileBytes) {
        throw std::runtime_error("file is larger than " + std::to_string(maxDataFileBytes) +
                                 " bytes: '" + path + "'");
    }
    return text;
}

template <typename Json> Json loadJson(const std::string& path, const char* label) {
    try {
        Json json = Json::parse(readDataFile(path));
        // Valid JSON such as an array or a number is refused here, since the lookups search by
        // key. The throw is caught just below and gets the same label as a parse error.
        if (!json.is_object()) {
            throw std::runtime_error("expected a JSON object in '" + path + "'");
        }
        return json;
    } catch (const std::exception& error) {
        throw FatalError(std::string("Failed to load ") + label + ": " + error.what());
    }
}

// Accepts JSON integers only: 227300 passes, while 227300.0 and "227300" give nothing.
std::optional<long long> wholeNumber(const nlohmann::ordered_json& value) {
    if (value.is_number_integer()) {
        return value.get<long long>();
    }
    return std::nullopt;
}

} // namespace

// A key other than "ats", even an empty one, yields the ets2 number.
long long AppId::game(std::string_view dataKey) {
    return dataKey == "ats" ? ats : ets2;
}

AppId AppId::load(const std::string& protonJson, const std::string& steamruntimeJson) {
    AppId ids;
    ids.proton = loadJson<nlohmann::ordered_json>(protonJson, "proton.json");
    ids.steamruntime = loadJson<nlohmann::json>(steamruntimeJson, "steamruntime.json");
    return ids;
}

// Entries whose value is no integer are left out, so the list can be shorter than the file. File
// order survives because ordered_json keeps insertion order.
std::vector<std::pair<std::string, long long>> AppId::protonVersions() const {
    std::vector<std::pair<std::string, long long>> versions;
    for (const auto& [name, value] : proton.items()) {
        if (name == "default") {
            continue;
        }
        if (auto id = wholeNumber(value)) {
            versions.emplace_back(name, *id);
        }
    }
    return versions;
}

// The name is not checked against the other keys; proton_appid() returns nothing if it is unknown.
std::string AppId::protonDefaultVersion() const {
    auto it = proton.find("default");
    if (it == proton.end() || !it->is_string()) {
        return {};
    }
    return it->get<std::string>();
}

std::optional<long long> AppId::proton_appid(std::string_view version) const {
    // "default" holds a version name, not a number. Callers resolve it through
    // protonDefaultVersion() first and pass the result here.
    if (version == "default") {
        return std::nullopt;
    }
    auto it = proton.find(std::string(version));
    if (it == proton.end()) {
        return std::nullopt;
    }
    return wholeNumber(*it);
}

std::optional<long long> AppId::steamruntimeLinux() const {
    auto it = steamruntime.find("Linux");
    if (it == steamruntime.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    return it->get<long long>();
}

} // namespace hn::cli
