#include "services/updates/UpdateConfiguration.h"

#include <QByteArray>
#include <QUrl>

namespace hn::UpdateConfiguration {
namespace {

bool isFeedUrl(const QVariant& value) {
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    const QUrl url(text, QUrl::StrictMode);
    // QUrl lower-cases the scheme; the scheme counts as it is written.
    return url.isValid() && text.startsWith(QStringLiteral("https:")) &&
           url.scheme() == QStringLiteral("https") && !url.host().isEmpty() &&
           url.userName().isEmpty() && url.password().isEmpty();
}

// Standard Base64 as written, with its padding: no line breaks, spaces or
// characters of the URL alphabet, which a lenient decoder would skip.
bool isStrictBase64(const QByteArray& text) {
    if (text.size() % 4 != 0)
        return false;
    const qsizetype padding = text.endsWith("==") ? 2 : text.endsWith('=') ? 1 : 0;
    for (qsizetype i = 0; i < text.size() - padding; ++i) {
        const char c = text[i];
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                              (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!alphabet)
            return false;
    }
    return true;
}

bool isPublicKey(const QVariant& value) {
    if (value.typeId() != QMetaType::QString)
        return false;
    const QByteArray text = value.toString().toLatin1();
    if (value.toString().size() != text.size() || !isStrictBase64(text))
        return false;
    const auto decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == 32;
}

} // namespace

bool isReady(const QVariantMap& info) {
    return info.contains(feedUrlKey) && isFeedUrl(info.value(feedUrlKey)) &&
           info.contains(publicKeyKey) && isPublicKey(info.value(publicKeyKey));
}

} // namespace hn::UpdateConfiguration
