/*
 * Finds out a Proton folder's version from its "version" file and tells whether that version runs
 * in the container. Only the head of the file is used; its text is matched against four forms in
 * turn, and the first marker found settles the form, with no fall-through to the next. The parts
 * all pass one strict number check, so malformed text gives nothing, which the file-reading side
 * turns into a FatalError.
 */
#include "proton/ProtonVersion.h"

#include "core/Environment.h"
#include "core/FatalError.h"
#include "core/SmallFile.h"

#include <charconv>
#include <system_error>
#include <vector>

namespace hn::cli {
namespace {

// The version file holds one short line; its head is all that is read.
constexpr std::size_t versionFileHead = 128;

// The number must fill the whole text: "8" gives 8, while "", "8a" and a value too large for int
// give nothing.
std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string_view> splitAtDots(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) {
            return parts;
        }
        start = dot + 1;
    }
}

// With exactlyTwo false further parts are ignored: "8.0.r1" gives (8, 0), but nothing when it is
// true.
std::optional<ProtonVersion> firstTwo(std::string_view text, bool exactlyTwo) {
    const auto parts = splitAtDots(text);
    if (parts.size() < 2 || (exactlyTwo && parts.size() != 2)) {
        return std::nullopt;
    }
    const auto major = wholeNumber(parts[0]);
    const auto minor = wholeNumber(parts[1]);
    if (!major || !minor) {
        return std::nullopt;
    }
    return ProtonVersion{*major, *minor};
}

std::string removeAll(std::string text, std::string_view what) {
    for (std::size_t at; (at = text.find(what)) != std::string::npos;) {
        text.erase(at, what.size());
    }
    return text;
}

} // namespace

std::optional<ProtonVersion> parseProtonVersion(std::string_view raw) {
    std::string text(raw);
    // A line end left on would make the last number fail: "8.0\n" has the minor part "0\n".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    if (const auto tkg = text.find("proton-tkg"); tkg != std::string::npos) {
        // The marker's 10 characters and one separator are skipped: "proton-tkg-8.3.r5" leaves
        // "8.3.r5", so (8, 3).
        return tkg + 11 <= text.size() ? firstTwo(std::string_view(text).substr(tkg + 11), false)
                                       : std::nullopt;
    }
    if (const auto ge = text.find("GE-Proton"); ge != std::string::npos) {
        const std::size_t from = ge + 9;
        const std::size_t dash = text.rfind('-');
        if (dash == std::string::npos || dash < from) {
            return std::nullopt;
        }
        // Only the number before the last dash counts: "GE-Proton8-25" gives (8, 0).
        const auto major = wholeNumber(std::string_view(text).substr(from, dash - from));
        return major ? std::optional<ProtonVersion>({*major, 0}) : std::nullopt;
    }
    if (text.find("experimental-") != std::string::npos) {
        // Thus "experimental-bleeding-edge-8.0-123" becomes "experimental-8.0-123", which is cut
        // to "8.0" below.
        const std::string cleaned = removeAll(text, "bleeding-edge-");
        const std::size_t from = cleaned.find("experimental-");
        if (from == std::string::npos) {
            return std::nullopt;
        }
        std::string_view rest = std::string_view(cleaned).substr(from + 13);
        return firstTwo(rest.substr(0, rest.find('-')), false);
    }
    const std::string cleaned = removeAll(text, "proton-");
    const std::size_t blank = cleaned.find(' ');
    if (blank == std::string::npos) {
        return std::nullopt;
    }
    std::string_view rest = std::string_view(cleaned).substr(blank + 1);
    // "1700000000 proton-8.0-4" has lost "proton-" by now; "8.0-4" after the blank is cut to
    // "8.0", so (8, 0). A third part is refused.
    return firstTwo(rest.substr(0, rest.find('-')), true);
}

ProtonVersion get_proton_version(const std::string& protondir) {
    const std::string path = protondir + "/version";
    std::string head;
    try {
        head = readSmallFile(path, versionFileHead).substr(0, versionFileHead);
    } catch (const std::system_error& error) {
        throw FatalError("Failed to read the Proton version from " + path + ": " +
                         osErrorText(error.code().value()) +
                         "\nUpdate the game to install Proton, or choose a Proton folder "
                         "with \"--protondir\".");
    }
    if (const auto version = parseProtonVersion(head)) {
        return *version;
    }
    throw FatalError("The Proton version file " + path +
                     " holds no version haulnet-cli "
                     "knows (\"" +
                     head.substr(0, head.find('\n')) +
                     "\").\nUpdate the game to reinstall Proton.");
}

bool runsInContainer(const ProtonVersion& version) {
    // Pairs compare by major, then by minor, as numbers: (5, 9) is below (5, 13), and (6, 0) is
    // above it.
    return version >= ProtonVersion{5, 13};
}

} // namespace hn::cli
