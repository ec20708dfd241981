#include "engine/l10n/LocalizedMessage.h"

#include "engine/l10n/L10n.h"

namespace hn {

QString LocalizedMessage::text() const {
    return L10n::text(m_key, m_arguments);
}

} // namespace hn
