#include "engine/launch/ConsoleDecoder.h"

namespace hn {
namespace {

// How many bytes a sequence with this lead byte has; 0 for a byte that cannot lead one.
int sequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Where an unfinished sequence at the end of `bytes` starts, or bytes.size() when the
// bytes end on a character boundary (or on bytes that are ill-formed anyway).
qsizetype unfinishedTail(QByteArrayView bytes) {
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: the lead is further back
        const int length = sequenceLength(byte);
        return length > back ? size - back : size;
    }
    return size;
}

QString decodeUtf8(QByteArrayView bytes) {
    // fromUtf8 repairs: each ill-formed sequence becomes U+FFFD.
    return QString::fromUtf8(bytes);
}

} // namespace

QString ConsoleDecoder::decode(QByteArrayView read) {
    QByteArray joined = m_sequences.filter(read);
    if (!m_partial.isEmpty())
        joined.prepend(m_partial);
    const QByteArrayView bytes(joined);
    const qsizetype complete = unfinishedTail(bytes);
    QString text = decodeUtf8(bytes.first(complete));
    m_partial = bytes.sliced(complete).toByteArray();
    return lineEnds(std::move(text));
}

QString ConsoleDecoder::finish() {
    m_sequences.finish();
    QString text = decodeUtf8(m_partial);
    m_partial.clear();
    text = lineEnds(std::move(text));
    if (m_pendingCarriageReturn)
        text += QLatin1Char('\n');
    m_pendingCarriageReturn = false;
    return text;
}

QString ConsoleDecoder::lineEnds(QString text) {
    if (text.isEmpty())
        return text;
    QString out;
    qsizetype i = 0;
    if (m_pendingCarriageReturn) {
        m_pendingCarriageReturn = false;
        out += QLatin1Char('\n');
        if (text.front() == QLatin1Char('\n'))
            i = 1;
    }
    if (out.isEmpty() && !text.contains(QLatin1Char('\r')))
        return text;
    out.reserve(out.size() + text.size());
    const QStringView view(text);
    while (i < view.size()) {
        const qsizetype cr = view.indexOf(QLatin1Char('\r'), i);
        if (cr < 0) {
            out.append(view.sliced(i));
            break;
        }
        out.append(view.sliced(i, cr - i));
        if (cr + 1 == view.size()) {
            m_pendingCarriageReturn = true;
            break;
        }
        out += QLatin1Char('\n');
        i = view[cr + 1] == QLatin1Char('\n') ? cr + 2 : cr + 1;
    }
    return out;
}

} // namespace hn
