// Log redaction, with its properties: the line count stays, the home path
// never comes through, and redacting the result again changes nothing.
#include "QtFuzzInput.h"

#include "engine/privacy/DiagnosticPrivacy.h"

namespace {

bool isLineSeparator(char16_t c) {
    return (c >= u'\n' && c <= u'\r') || c == 0x85 || c == 0x2028 || c == 0x2029;
}

qsizetype lineCount(const QString& text, bool anySeparator) {
    qsizetype lines = 1;
    for (QChar c : text)
        lines += anySeparator ? isLineSeparator(c.unicode()) : c == u'\n';
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString home = QStringLiteral("/home/fuzzuser");
    const QString text = QString::fromUtf8(hn::fuzz::bytes(data, size));
    const QString once = hn::DiagnosticPrivacy::redact(text, home);
    hn::fuzz::require(lineCount(once, false) == lineCount(text, true),
                      "redaction keeps the line count");
    hn::fuzz::require(!once.contains(home), "the home path never comes through");
    hn::fuzz::require(hn::DiagnosticPrivacy::redact(once, home) == once,
                      "a second redaction changes nothing");
    return 0;
}
