/*
 * Holds the chosen language for the interface and writes changes to the user defaults. Index
 * changes pass through setLanguage, so storing and notifying happen in one place.
 */
#include "engine/l10n/LanguageSettings.h"

#include "platform/core/UserDefaults.h"

#include <algorithm>

namespace hn {

LanguageSettings::LanguageSettings(QObject* parent)
    : QObject(parent), m_language(AppLanguages::saved()) {}

void LanguageSettings::setLanguage(AppLanguage language) {
    // Compared before the assignment below, which would otherwise hide the change.
    const bool changed = language != m_language;
    m_language = language;
    // Stored before the signal, because L reads the language from the defaults and slots may look
    // up texts again.
    UserDefaults::standard().setValue(AppLanguages::defaultsKey, AppLanguages::rawValue(language));
    if (changed)
        emit languageChanged();
}

int LanguageSettings::languageIndex() const {
    const auto& cases = AppLanguages::allCases();
    return static_cast<int>(std::find(cases.begin(), cases.end(), m_language) - cases.begin());
}

void LanguageSettings::setLanguageIndex(int index) {
    const auto& cases = AppLanguages::allCases();
    if (index < 0 || index >= static_cast<int>(cases.size()))
        return;
    setLanguage(cases[static_cast<size_t>(index)]);
}

QStringList LanguageSettings::nativeNames() const {
    QStringList names;
    for (AppLanguage language : AppLanguages::allCases())
        names << AppLanguages::nativeName(language);
    return names;
}

} // namespace hn
