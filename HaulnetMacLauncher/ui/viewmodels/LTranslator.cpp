/*
 * Passes the source text to L as the key, ignoring context, disambiguation and count.
 */
#include "ui/viewmodels/LTranslator.h"

#include "engine/l10n/L.h"

namespace hn {

QString LTranslator::translate(const char*, const char* sourceText, const char*, int) const {
    if (!sourceText)
        return {};
    return L(QString::fromUtf8(sourceText));
}

} // namespace hn
