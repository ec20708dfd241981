#include "engine/privacy/DiagnosticPrivacy.h"

#include "engine/privacy/RedactionPatterns.h"
#include "platform/core/RegularFile.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace hn {
namespace {

using redaction::homeMarker;
using redaction::identifyingLine;
using redaction::pathMarker;
const QString unavailable = QStringLiteral("[unavailable]");

bool isLineSeparator(char32_t c) {
    return (c >= U'\n' && c <= U'\r') || c == 0x85 || c == 0x2028 || c == 0x2029;
}

void replaceHome(std::u32string& line, std::u32string_view home) {
    if (!home.empty()) {
        for (std::size_t at = line.find(home); at != std::u32string::npos;
             at = line.find(home, at + homeMarker.size())) {
            line.replace(at, home.size(), homeMarker);
        }
    }
    const std::size_t marker = line.find(homeMarker);
    if (marker != std::u32string::npos) {
        line.resize(marker);
        line.append(pathMarker);
    }
}

// Appends the redacted form of one line to `out`.
void redactLine(std::u32string_view line, std::u32string_view home, std::u32string& out) {
    if (redaction::mentionsIdentifyingWord(line)) {
        out.append(identifyingLine);
        return;
    }
    thread_local std::u32string current;
    thread_local std::u32string next;
    current.assign(line);
    replaceHome(current, home);
    // A marker stands where a word character may have been, so it can make a
    // word boundary that lets a rule match what it could not match before
    // ("10.0.0.5C:\\x" holds an address once the path is gone). The rules run
    // again until none finds anything: a marker never matches, so every round
    // that replaces something removes text, and the result holds nothing any
    // rule would still remove.
    for (bool replaced = true; replaced;) {
        replaced = false;
        for (const redaction::Rule& rule : redaction::patternRules()) {
            if (redaction::replaceAll(current, rule, next))
                replaced = true;
            current.swap(next);
        }
    }
    out.append(current);
}

void toCodePoints(QStringView text, std::u32string& out) {
    out.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            out.push_back(QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else {
            out.push_back(QChar::isSurrogate(unit) ? char32_t(0xFFFD) : char32_t(unit));
        }
    }
}

void appendCodePoints(std::u32string_view text, QString& out) {
    for (char32_t c : text) {
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(static_cast<char16_t>(c)));
        }
    }
}

struct timespec modificationTime(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {std::numeric_limits<time_t>::min(), 0};
    return info.st_mtim;
}

} // namespace

QString DiagnosticPrivacy::defaultHome() {
    QString home = QDir::homePath();
    while (home.endsWith(QLatin1Char('/')))
        home.chop(1);
    return home;
}

QString DiagnosticPrivacy::redact(const QString& text) {
    return redact(text, defaultHome());
}

QString DiagnosticPrivacy::redact(const QString& text, const QString& home) {
    // Line by line through reused buffers, so a large text costs no large
    // temporary copies.
    const std::u32string homeText = home.toStdU32String();
    thread_local std::u32string line;
    thread_local std::u32string redacted;
    QString out;
    out.reserve(text.size() + text.size() / 8);
    const QStringView input(text);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= input.size(); ++i) {
        if (i < input.size() && !isLineSeparator(input[i].unicode()))
            continue;
        if (lineStart > 0)
            out.append(QLatin1Char('\n'));
        toCodePoints(input.sliced(lineStart, i - lineStart), line);
        redacted.clear();
        redactLine(line, homeText, redacted);
        appendCodePoints(redacted, out);
        lineStart = i + 1;
    }
    return out;
}

QString DiagnosticPrivacy::tail(const QString& path, qint64 maximum) {
    maximum = std::max<qint64>(maximum, 0);
    const RegularFile file(path);
    if (!file.isOpen())
        return unavailable;
    const qint64 start = std::max<qint64>(file.size() - maximum, 0);
    std::optional<QByteArray> bytes = file.read(start, maximum);
    if (!bytes)
        return unavailable;
    if (start > 0) {
        // The window begins inside a line: keep only whole lines.
        const qsizetype lineFeed = bytes->indexOf('\n');
        if (lineFeed < 0)
            return QString();
        bytes->remove(0, lineFeed + 1);
    }
    return QString::fromUtf8(*bytes);
}

bool DiagnosticPrivacy::modifiedEarlier(const QString& first, const QString& second) {
    const struct timespec a = modificationTime(first);
    const struct timespec b = modificationTime(second);
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

} // namespace hn
