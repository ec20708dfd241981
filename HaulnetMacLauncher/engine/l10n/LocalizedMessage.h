#pragma once

#include "engine/l10n/AppLanguage.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <type_traits>

namespace hn {

namespace l10n_detail {

// Format arguments are texts (for "%@") or integers (for "%d").
template <typename T> QVariant formatArgument(const T& value) {
    if constexpr (std::is_same_v<T, QVariant>)
        return value;
    else if constexpr (std::is_same_v<T, bool>)
        return QVariant(static_cast<qint64>(value));
    else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T> && sizeof(T) >= 8)
        return QVariant(static_cast<quint64>(value));
    else if constexpr (std::is_integral_v<T>)
        return QVariant(static_cast<qint64>(value));
    else if constexpr (std::is_floating_point_v<T>)
        return QVariant(static_cast<double>(value));
    else
        return QVariant(QString(value));
}

} // namespace l10n_detail

// A key with its format arguments, turned into text only when read, so that a
// stored message (a status line, a result) follows a later change of the
// language. No equality: two messages are compared by what they show.
class LocalizedMessage {
public:
    LocalizedMessage(QString key, QVariantList arguments = {})
        : m_key(std::move(key)), m_arguments(std::move(arguments)) {}

    template <typename... Args> static LocalizedMessage make(QString key, const Args&... args) {
        return LocalizedMessage(std::move(key), QVariantList{l10n_detail::formatArgument(args)...});
    }

    QString key() const { return m_key; }
    QVariantList arguments() const { return m_arguments; }
    // The text in the language saved at this moment, from L10n::defaultBundle().
    QString text() const;
    // The text in `language`, from L10n::defaultBundle().
    QString text(AppLanguage language) const;

private:
    QString m_key;
    QVariantList m_arguments;
};

} // namespace hn
