#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hn::cli {

// A release's version as its tag and the RELEASE file write it: decimal numbers joined by
// single dots ("1.10.2"), optionally after a "v". Versions compare number by number, so 1.10
// is newer than 1.9, and missing numbers count as 0 (1.2 is 1.2.0). Numbers of any length
// compare correctly: they are kept as digits, never converted to a machine integer.
class ReleaseVersion {
public:
    // Nothing for any other text: empty, an empty number ("1..2", "1."), a sign, a suffix
    // such as "-beta1".
    static std::optional<ReleaseVersion> parse(std::string_view text);

    friend std::strong_ordering operator<=>(const ReleaseVersion& a, const ReleaseVersion& b);
    friend bool operator==(const ReleaseVersion& a, const ReleaseVersion& b) = default;

private:
    // Without leading zeros and without trailing zero numbers, so equal versions hold equal
    // numbers and the default equality agrees with the ordering.
    std::vector<std::string> numbers_;
};

} // namespace hn::cli
