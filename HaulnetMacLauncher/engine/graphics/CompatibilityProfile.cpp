#include "engine/graphics/CompatibilityProfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <optional>

namespace hn::CompatibilityProfile {

namespace {

const QString sectionHeader = QStringLiteral("[EnvironmentVariables]");

const char* describe(ConfigurationErrorKind kind) {
    switch (kind) {
    case ConfigurationErrorKind::ambiguousSection:
        return "cxbottle.conf has more than one [EnvironmentVariables] section; merge them by "
               "hand so the graphics settings can be written";
    case ConfigurationErrorKind::ambiguousSetting:
        return "cxbottle.conf sets a graphics variable twice in [EnvironmentVariables]; remove "
               "one of the lines";
    case ConfigurationErrorKind::malformedSetting:
        return "cxbottle.conf has a graphics variable line that is not of the form \"KEY\" = "
               "\"value\"; fix or remove that line";
    }
    return "cxbottle.conf cannot be rewritten";
}

// Spaces and tabs, and the CR that ends a line when a text mixing CR LF with
// lone LFs is split at the LFs.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r';
}

// The file is read line by line, so nothing else can stand for whitespace
// inside one line.
QStringView trimmed(QStringView line) {
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isBlank(line[begin]))
        ++begin;
    while (end > begin && isBlank(line[end - 1]))
        --end;
    return line.sliced(begin, end - begin);
}

qsizetype skipBlanks(QStringView line, qsizetype at) {
    while (at < line.size() && isBlank(line[at]))
        ++at;
    return at;
}

// Position just past `expected` at `at`, or -1.
qsizetype expect(QStringView line, qsizetype at, QStringView expected) {
    return line.sliced(at).startsWith(expected) ? at + expected.size() : -1;
}

// Where the text after `"KEY" =` starts when `line` begins like a setting of
// `key` (blanks, the quoted key, blanks, an equals sign), else -1.
qsizetype afterAssignment(QStringView line, const QString& key) {
    qsizetype at = expect(line, skipBlanks(line, 0), QStringLiteral("\"%1\"").arg(key));
    if (at < 0)
        return -1;
    return expect(line, skipBlanks(line, at), u"=");
}

struct ValueSpan {
    qsizetype begin;
    qsizetype length;
};

// The value between the quotes of a complete setting line: after the
// assignment only blanks, a quoted value without quotes, blanks, and an
// optional ";" comment may follow.
std::optional<ValueSpan> valueOf(QStringView line, qsizetype afterEquals) {
    qsizetype open = expect(line, skipBlanks(line, afterEquals), u"\"");
    if (open < 0)
        return std::nullopt;
    qsizetype close = line.indexOf(u'"', open);
    if (close < 0)
        return std::nullopt;
    qsizetype rest = skipBlanks(line, close + 1);
    if (rest < line.size() && line[rest] != u';')
        return std::nullopt;
    return ValueSpan{open, close - open};
}

QString settingLine(const QString& key, const QString& value) {
    return QStringLiteral("\"%1\" = \"%2\"").arg(key, value);
}

void addSection(QStringList& lines) {
    if (!lines.last().isEmpty())
        lines.append(QString());
    lines.append(sectionHeader);
    for (auto it = environment().cbegin(); it != environment().cend(); ++it)
        lines.append(settingLine(it.key(), it.value()));
    lines.append(QString());
}

qsizetype sectionEnd(const QStringList& lines, qsizetype header) {
    for (qsizetype i = header + 1; i < lines.size(); ++i) {
        QStringView line = trimmed(lines[i]);
        if (line.startsWith(u'[') && line.endsWith(u']'))
            return i;
    }
    return lines.size();
}

// Sets one key inside the section [header+1, end); returns the new end.
qsizetype applySetting(QStringList& lines, qsizetype header, qsizetype end, const QString& key,
                       const QString& value) {
    qsizetype found = -1;
    qsizetype assignment = -1;
    for (qsizetype i = header + 1; i < end; ++i) {
        qsizetype at = afterAssignment(lines[i], key);
        if (at < 0)
            continue;
        if (found >= 0)
            throw ConfigurationError(ConfigurationErrorKind::ambiguousSetting);
        found = i;
        assignment = at;
    }
    if (found >= 0) {
        auto span = valueOf(lines[found], assignment);
        if (!span)
            throw ConfigurationError(ConfigurationErrorKind::malformedSetting);
        lines[found].replace(span->begin, span->length, value);
        return end;
    }
    // A section that runs to the end of a text ending in a line break keeps
    // that line break last.
    qsizetype at = end;
    if (end == lines.size() && lines.last().isEmpty())
        at = end - 1;
    lines.insert(at, settingLine(key, value));
    return end + 1;
}

QString resolvedLinks(const QString& cleanAbsolute) {
    QString existing = cleanAbsolute;
    QStringList missing;
    while (!QFileInfo::exists(existing) && existing != QDir::rootPath()) {
        missing.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        resolved = existing;
    for (const QString& component : missing)
        resolved = QDir(resolved).filePath(component);
    return resolved;
}

// CR LF only when every LF of the text follows a CR. Then the rewrite's own
// output is split the same way on the next run: an added line never brings a
// lone LF into a CR LF text, and in an LF text an added line after a line
// that ends in CR makes a CR LF but leaves the text's lone LFs, so it stays
// an LF text.
QString lineSeparator(const QString& text) {
    bool pairs = false;
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1)) {
        if (at == 0 || text[at - 1] != u'\r')
            return QStringLiteral("\n");
        pairs = true;
    }
    return pairs ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

} // namespace

ConfigurationError::ConfigurationError(ConfigurationErrorKind kind)
    : std::runtime_error(describe(kind)), m_kind(kind) {}

const QMap<QString, QString>& environment() {
    static const QMap<QString, QString> values{
        {QStringLiteral("CX_GRAPHICS_BACKEND"), graphicsBackend},
        {QStringLiteral("WINEMSYNC"), msync},
    };
    return values;
}

ConfigurationUpdate updatingBottleConfiguration(const QString& text) {
    const QString separator = lineSeparator(text);
    QStringList lines = text.split(separator);

    QList<qsizetype> headers;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (trimmed(lines[i]) == sectionHeader)
            headers.append(i);
    }
    if (headers.size() > 1)
        throw ConfigurationError(ConfigurationErrorKind::ambiguousSection);

    if (headers.isEmpty()) {
        addSection(lines);
    } else {
        qsizetype end = sectionEnd(lines, headers.first());
        for (auto it = environment().cbegin(); it != environment().cend(); ++it)
            end = applySetting(lines, headers.first(), end, it.key(), it.value());
    }

    QString result = lines.join(separator);
    return {result, result != text};
}

QString restartMarker(const QString& directory, const QString& bottle) {
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(bottle));
    const QByteArray digest =
        QCryptographicHash::hash(resolvedLinks(absolute).toUtf8(), QCryptographicHash::Sha256);
    const QString name = QString::fromLatin1(digest.toHex()) + QStringLiteral(".restart-required");
    return QDir(QDir(directory).filePath(QStringLiteral("Profiles"))).filePath(name);
}

} // namespace hn::CompatibilityProfile
