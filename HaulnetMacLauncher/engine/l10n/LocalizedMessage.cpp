/*
 * Resolves a stored key and its arguments through L10n at each call, keeping no text.
 */
#include "engine/l10n/LocalizedMessage.h"

#include "engine/l10n/L10n.h"

namespace hn {

QString LocalizedMessage::text() const {
    return L10n::text(m_key, m_arguments);
}

QString LocalizedMessage::text(AppLanguage language) const {
    return L10n::text(m_key, language, m_arguments, L10n::defaultBundle());
}

} // namespace hn
