#include "services/reports/ReportDelivery.h"
#include "services/reports/ReportDeliveryError.h"

#include <algorithm>

namespace hn {
namespace {

using Kind = ReportDeliveryError::Kind;

// Qt's JSON writer leaves the solidus alone and sorts keys; the service
// receives the form Foundation's encoder writes, so the text is escaped here.
// Working on UTF-8 bytes is safe: no byte of a multi-byte sequence is ASCII.
void appendJsonString(QByteArray& out, const QByteArray& utf8) {
    static constexpr char hex[] = "0123456789abcdef";
    out.append('"');
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '/':
            out.append("\\/");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (byte < 0x20) {
                out.append("\\u00");
                out.append(hex[byte >> 4]);
                out.append(hex[byte & 0xF]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

bool isBlank(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

[[noreturn]] void tooLarge(const QString& what) {
    throw ReportDeliveryError(Kind::dataLengthExceedsMaximum, what);
}

} // namespace

QByteArray ReportDelivery::Payload::encoded() const {
    const QByteArray text = report.toUtf8();
    QByteArray out;
    out.reserve(text.size() + text.size() / 8 + 80);
    out.append("{\"schema\":");
    out.append(QByteArray::number(schema));
    out.append(",\"id\":");
    appendJsonString(out, id.toString(QUuid::WithoutBraces).toUpper().toLatin1());
    out.append(",\"report\":");
    appendJsonString(out, text);
    out.append('}');
    return out;
}

QByteArray ReportDelivery::payload(const QUuid& id, const QString& text) {
    if (isBlank(text))
        tooLarge(QStringLiteral("The report is empty; write what happened before sending it."));
    if (text.toUtf8().size() > maximumTextBytes)
        tooLarge(QStringLiteral("The report is longer than %1 bytes; shorten it before sending.")
                     .arg(maximumTextBytes));
    // The text goes out untrimmed: blanks the user left are part of the report.
    QByteArray body = Payload{1, id, text}.encoded();
    if (body.size() > maximumBodyBytes)
        tooLarge(QStringLiteral("The report takes more than %1 bytes once encoded; shorten it "
                                "before sending.")
                     .arg(maximumBodyBytes));
    return body;
}

} // namespace hn
