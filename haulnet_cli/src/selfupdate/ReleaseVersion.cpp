#include "selfupdate/ReleaseVersion.h"

#include <algorithm>

namespace hn::cli {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digit strings without leading zeros: the longer is the larger; equal lengths compare as
// text.
std::strong_ordering compareNumbers(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return a.size() <=> b.size();
    }
    return a.compare(b) <=> 0;
}

} // namespace

std::optional<ReleaseVersion> ReleaseVersion::parse(std::string_view text) {
    if (!text.empty() && text.front() == 'v') {
        text.remove_prefix(1);
    }
    ReleaseVersion version;
    while (true) {
        const std::size_t dot = text.find('.');
        std::string_view number = text.substr(0, dot);
        if (number.empty() || !std::all_of(number.begin(), number.end(), isDigit)) {
            return std::nullopt;
        }
        while (number.size() > 1 && number.front() == '0') {
            number.remove_prefix(1);
        }
        version.numbers_.emplace_back(number);
        if (dot == std::string_view::npos) {
            break;
        }
        text.remove_prefix(dot + 1);
    }
    while (!version.numbers_.empty() && version.numbers_.back() == "0") {
        version.numbers_.pop_back();
    }
    return version;
}

std::strong_ordering operator<=>(const ReleaseVersion& a, const ReleaseVersion& b) {
    const std::size_t shared = std::min(a.numbers_.size(), b.numbers_.size());
    for (std::size_t i = 0; i < shared; ++i) {
        if (const auto order = compareNumbers(a.numbers_[i], b.numbers_[i]); order != 0) {
            return order;
        }
    }
    // Trailing zeros are gone, so the one with more numbers has a non-zero number left.
    return a.numbers_.size() <=> b.numbers_.size();
}

} // namespace hn::cli
