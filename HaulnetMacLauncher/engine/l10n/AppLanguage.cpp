/*
 * Maps each interface language to its stored code and its display name, and reads the saved choice
 * back from the user defaults. saved passes the stored text through fromRawValue, which compares
 * it with the rawValue of each case.
 */
#include "engine/l10n/AppLanguage.h"

#include "platform/core/UserDefaults.h"

namespace hn::AppLanguages {

// LanguageSettings uses positions in this list as its language index, so reordering it changes
// what an index means.
const std::array<AppLanguage, 3>& allCases() {
    static constexpr std::array<AppLanguage, 3> cases{AppLanguage::english, AppLanguage::german,
                                                      AppLanguage::hungarian};
    return cases;
}

QString rawValue(AppLanguage language) {
    switch (language) {
    case AppLanguage::english:
        return QStringLiteral("en");
    case AppLanguage::german:
        return QStringLiteral("de");
    case AppLanguage::hungarian:
        return QStringLiteral("hu");
    }
    return {};
}

std::optional<AppLanguage> fromRawValue(const QString& text) {
    for (AppLanguage language : allCases())
        if (rawValue(language) == text)
            return language;
    return std::nullopt;
}

QString nativeName(AppLanguage language) {
    switch (language) {
    case AppLanguage::english:
        return QStringLiteral("English");
    case AppLanguage::german:
        return QStringLiteral("Deutsch");
    case AppLanguage::hungarian:
        return QStringLiteral("Magyar");
    }
    return {};
}

// Reads the defaults on each call and keeps no copy, so a newly stored language counts from the
// next call on.
AppLanguage saved(const UserDefaults& defaults) {
    const std::optional<QString> stored = defaults.stringValue(defaultsKey);
    if (!stored)
        return AppLanguage::english;
    return fromRawValue(*stored).value_or(AppLanguage::english);
}

AppLanguage saved() {
    return saved(UserDefaults::standard());
}

} // namespace hn::AppLanguages
