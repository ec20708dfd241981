#pragma once

#include <QString>
#include <array>
#include <optional>

namespace hn {

class UserDefaults;

// The user interface languages. The raw value names the bundle's language
// folder ("<raw>.lproj"), the locale, and the value stored under "appLanguage".
enum class AppLanguage { english, german, hungarian };

namespace AppLanguages {

// The order of the language pickers.
const std::array<AppLanguage, 3>& allCases();
QString rawValue(AppLanguage language);
inline QString id(AppLanguage language) {
    return rawValue(language);
}
// Exactly "en", "de" or "hu"; anything else gives nothing.
std::optional<AppLanguage> fromRawValue(const QString& text);
// The language's own name, as the pickers show it.
QString nativeName(AppLanguage language);

// The user-defaults key of the chosen language.
inline const QString defaultsKey = QStringLiteral("appLanguage");
// The language stored under "appLanguage": "de" and "hu" as such, anything
// else (nothing, "en", any other text) English.
AppLanguage saved(const UserDefaults& defaults);
AppLanguage saved(); // in UserDefaults::standard()

} // namespace AppLanguages
} // namespace hn
