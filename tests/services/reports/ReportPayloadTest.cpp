/*
 * Pins down the JSON body of a report byte by byte, and the texts for which no body is made. The
 * table test goes through failureOf(), which turns the exception thrown by payload() into a value
 * that can be compared.
 */
#include "services/reports/ReportDelivery.h"
#include "services/reports/ReportDeliveryError.h"

#include <gtest/gtest.h>
#include <optional>

namespace hn {
namespace {

using Kind = ReportDeliveryError::Kind;

const QUuid reportId = QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));

// Gives none when a body was built; the body itself is dropped.
std::optional<Kind> failureOf(const QString& text) {
    try {
        ReportDelivery::payload(reportId, text);
        return std::nullopt;
    } catch (const ReportDeliveryError& error) {
        return error.kind();
    }
}

TEST(ReportPayload, IsWrittenAsFoundationWritesIt) {
    const QString text = QString::fromUtf8("a\"b\\c/d\ne\tf\r\b\f") + QChar(0x01) + QChar(0x1f) +
                         QString::fromUtf8(" é 🚚 <>&'\x7f");
    EXPECT_EQ(ReportDelivery::payload(reportId, text).toStdString(),
              "{\"schema\":1,\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\",\"report\":"
              "\"a\\\"b\\\\c\\/d\\ne\\tf\\r\\b\\f\\u0001\\u001f é 🚚 <>&'\x7f\"}");
}

TEST(ReportPayload, KeepsTheTextAsHandedIn) {
    EXPECT_EQ(ReportDelivery::payload(reportId, QStringLiteral("  x \n")).toStdString(),
              "{\"schema\":1,\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\",\"report\":"
              "\"  x \\n\"}");
}

TEST(ReportPayload, RefusesBlankAndOversizedTexts) {
    const QString euro = QString::fromUtf8("€"); // three UTF-8 bytes
    // Two bounds are at work. The text may have 96000 UTF-8 bytes, so 32000 euro signs just fit.
    // The escaped body has its own bound: 66000 solidi become 132000 bytes and are refused, while
    // 65000 become 130000 and pass.
    const struct {
        const char* name;
        QString text;
        std::optional<Kind> failure;
    } cases[] = {
        {"empty", QString(), Kind::dataLengthExceedsMaximum},
        {"blanksAndNewline", QStringLiteral("   \n"), Kind::dataLengthExceedsMaximum},
        {"unicodeBlanks", QString::fromUtf8("\u00a0\u2028\t\u3000"),
         Kind::dataLengthExceedsMaximum},
        {"oneLetter", QStringLiteral(" a "), std::nullopt},
        {"textAtItsBound", QString(96000, 'a'), std::nullopt},
        {"textOneByteOver", QString(96001, 'a'), Kind::dataLengthExceedsMaximum},
        {"multiByteTextAtItsBound", euro.repeated(32000), std::nullopt},
        {"multiByteTextOver", euro.repeated(32000) + QLatin1Char('a'),
         Kind::dataLengthExceedsMaximum},
        {"escapingOverTheBodyBound", QString(70000, '"'), Kind::dataLengthExceedsMaximum},
        {"escapedSolidiOverTheBodyBound", QString(66000, '/'), Kind::dataLengthExceedsMaximum},
        {"escapedSolidiWithinTheBodyBound", QString(65000, '/'), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.text), c.failure) << c.name;
}

} // namespace
} // namespace hn
