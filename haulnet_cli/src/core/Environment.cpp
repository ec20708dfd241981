/*
 * Reads what surrounds the process: its environment variables, the user's home folder and the
 * system's error texts.
 */
#include "core/Environment.h"

#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <pwd.h>
#include <unistd.h>

namespace hn::cli {

EnvLookup processEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) {
            return std::nullopt;
        }
        return std::string(value);
    };
}

std::string homeDirectory(const EnvLookup& env) {
    if (auto home = env("HOME"); home && !home->empty()) {
        return *home;
    }
    // A user id may have no password entry, as in some containers; the home is then "/".
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

std::string osErrorText(int errorNumber) {
    // strerror follows LC_MESSAGES; the C locale gives the English wording.
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    // Without a C locale object the text follows the current locale and may not be English.
    if (c == static_cast<locale_t>(0)) {
        return std::strerror(errorNumber);
    }
    // Copied before freelocale, which may invalidate the text strerror_l returned.
    std::string text = strerror_l(errorNumber, c);
    freelocale(c);
    return text;
}

} // namespace hn::cli
