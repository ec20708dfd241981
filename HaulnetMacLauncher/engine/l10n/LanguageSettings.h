#pragma once

#include "engine/l10n/AppLanguage.h"

#include <QObject>
#include <QStringList>

namespace hn {

// The chosen interface language, created once by the application shell and
// shared with every view. QML sees `language` as the index of the language in
// AppLanguages::allCases() (0 English, 1 German, 2 Hungarian) and
// `languageCode` as its raw value, the locale name.
class LanguageSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(int language READ languageIndex WRITE setLanguageIndex NOTIFY languageChanged)
    Q_PROPERTY(QString languageCode READ languageCode NOTIFY languageChanged)
    Q_PROPERTY(QStringList nativeNames READ nativeNames CONSTANT)

public:
    // Starts with the language saved in the standard user defaults; nothing is
    // stored by building it.
    explicit LanguageSettings(QObject* parent = nullptr);

    AppLanguage language() const { return m_language; }
    // Stores the raw value under "appLanguage" on every call, also when the
    // language is unchanged, so the stored value always matches what is shown.
    // languageChanged is emitted only on a real change.
    void setLanguage(AppLanguage language);

    int languageIndex() const;
    // An index outside the language list is ignored.
    void setLanguageIndex(int index);
    QString languageCode() const { return AppLanguages::rawValue(m_language); }
    QStringList nativeNames() const;

signals:
    void languageChanged();

private:
    AppLanguage m_language;
};

} // namespace hn
