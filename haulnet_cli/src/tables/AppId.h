#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hn::cli {

// Steam application identifiers: the two games (fixed) and the Proton versions and Steam
// Runtime (from the data files proton.json and steamruntime.json beside the tool).
struct AppId {
    static constexpr long long ets2 = 227300;
    static constexpr long long ats = 270880;

    // The game's AppID for its data key ("ets2" or "ats").
    static long long game(std::string_view dataKey);

    // proton.json as read, key order kept: "X.Y" -> AppID, and "default" -> a version name.
    nlohmann::ordered_json proton = nlohmann::ordered_json::object();
    // steamruntime.json: "Linux" -> the AppID of the Steam Linux Runtime.
    nlohmann::json steamruntime = nlohmann::json::object();

    // Reads both files. A read or parse failure is a FatalError "Failed to load proton.json: "
    // (or "Failed to load steamruntime.json: ") followed by the reason.
    static AppId load(const std::string& protonJson, const std::string& steamruntimeJson);

    // The version names of proton.json in file order, "default" left out, with their AppIDs.
    std::vector<std::pair<std::string, long long>> protonVersions() const;
    // The version name that "default" names (empty when the file has none).
    std::string protonDefaultVersion() const;
    // The AppID of a version name, when proton.json holds it.
    std::optional<long long> proton_appid(std::string_view version) const;
    // The AppID of the Steam Linux Runtime, when steamruntime.json holds it.
    std::optional<long long> steamruntimeLinux() const;
};

} // namespace hn::cli
