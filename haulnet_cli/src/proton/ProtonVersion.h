#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace hn::cli {

using ProtonVersion = std::pair<int, int>; // (major, minor)

// The version in the text of a Proton folder's "version" file (a build stamp, a blank and the
// version name): proton-tkg, GE-Proton, experimental and plain forms. Nothing when the text
// matches no form.
std::optional<ProtonVersion> parseProtonVersion(std::string_view text);

// The version of the Proton in `protondir`. A missing, unreadable or unrecognised "version"
// file is a FatalError that says so and what to do.
ProtonVersion get_proton_version(const std::string& protondir);

// Proton 5.13 is the first that runs inside the Steam Linux Runtime container.
bool runsInContainer(const ProtonVersion& version);

} // namespace hn::cli
