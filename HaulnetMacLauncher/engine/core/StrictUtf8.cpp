/*
 * Decodes the input in one stateless pass, so a sequence cut off at the end is an error.
 */
#include "engine/core/StrictUtf8.h"

#include <QStringDecoder>

namespace hn {

std::optional<QString> strictUtf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Converting to QString runs the decoding, so hasError is meaningful only afterwards.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace hn
