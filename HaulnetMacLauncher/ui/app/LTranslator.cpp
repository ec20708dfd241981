/*
 * Looks up text by key for the given view contexts; for others it returns a null string, so Qt
 * goes on to its next translator.
 */
#include "ui/app/LTranslator.h"

#include "engine/l10n/L.h"

namespace hn {

LTranslator::LTranslator(QSet<QString> viewContexts, QObject* parent)
    : QTranslator(parent), m_viewContexts(std::move(viewContexts)) {}

QString LTranslator::translate(const char* context, const char* sourceText, const char*,
                               int) const {
    if (!context || !sourceText || !m_viewContexts.contains(QString::fromUtf8(context)))
        return {};
    return L(QString::fromUtf8(sourceText));
}

} // namespace hn
