/*
 * Reads the changelog of one language from the bundle, cuts out its newest section and turns each
 * line into a map that QML can draw. load() finds and reads the file and answers every failure
 * with one translated text; rows() then splits whatever text it is given and lets row() sort each
 * line by its first characters. Nothing is kept between calls.
 */
#include "ui/viewmodels/updates/ReleaseNotesText.h"

#include "engine/core/StrictUtf8.h"
#include "engine/l10n/L.h"
#include "platform/core/Bundle.h"
#include "services/updates/LatestReleaseNotes.h"

#include <QFile>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

namespace hn::ReleaseNotesText {
namespace {

std::optional<QString> readChangelog(const QString& path) {
    QFile file(path);
    // The size is tested before reading, so a file known to be too large is never loaded.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumBytes)
        return std::nullopt;
    // One byte more than the limit is asked for, so a file that yields more than size() reported
    // is still noticed: 1048576 bytes pass, 1048577 are refused.
    const QByteArray bytes = file.read(maximumBytes + 1);
    if (bytes.size() > maximumBytes)
        return std::nullopt;
    const std::optional<QString> text = strictUtf8(bytes);
    return text ? LatestReleaseNotes::extract(*text) : std::nullopt;
}

// The links of a paragraph of Markdown, as its shown text holds them: the
// keyboard goes from one to the next.
QVariantList linksOf(const QString& markdown) {
    // Positions count in the parsed text, without the Markdown signs, and the end is exclusive:
    // "See [docs](u) now" shows as "See docs now" and gives start 4, end 8.
    QTextDocument document;
    document.setMarkdown(markdown);
    QVariantList links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment part = fragment.fragment();
            if (!part.isValid() || !part.charFormat().isAnchor())
                continue;
            links << QVariantMap{{QStringLiteral("text"), part.text()},
                                 {QStringLiteral("href"), part.charFormat().anchorHref()},
                                 {QStringLiteral("start"), part.position()},
                                 {QStringLiteral("end"), part.position() + part.length()}};
        }
    }
    return links;
}

} // namespace

// English has no suffix: changelogs/CHANGELOG.md. A language with the raw value "xx" would give
// changelogs/CHANGELOG.xx.md.
QString resourcePath(const Bundle& bundle, AppLanguage language) {
    QString name = QStringLiteral("CHANGELOG");
    if (language != AppLanguage::english)
        name += QLatin1Char('.') + AppLanguages::rawValue(language);
    return bundle.resourcePath(QStringLiteral("changelogs/") + name + QStringLiteral(".md"));
}

QString load(const Bundle& bundle, AppLanguage language) {
    if (const std::optional<QString> notes = readChangelog(resourcePath(bundle, language)))
        return *notes;
    // A missing translation does not fall back to the English changelog.
    return L(QStringLiteral("center.notes.unavailable"));
}

QVariantMap row(const QString& line) {
    if (line.isEmpty())
        return {{QStringLiteral("kind"), QStringLiteral("spacer")},
                {QStringLiteral("text"), QString()},
                {QStringLiteral("large"), false}};
    // "## 2.0" gives the text "2.0" and is large, "### Fixed" gives "Fixed" and is not. The bound
    // in the loop lets a line of signs alone end as an empty heading.
    if (line.startsWith(QLatin1Char('#'))) {
        qsizetype start = 0;
        while (start < line.size() &&
               (line[start] == QLatin1Char('#') || line[start] == QLatin1Char(' ')))
            ++start;
        return {{QStringLiteral("kind"), QStringLiteral("heading")},
                {QStringLiteral("text"), line.mid(start)},
                {QStringLiteral("large"), !line.startsWith(QStringLiteral("###"))}};
    }
    QString text = line;
    if (text.startsWith(QStringLiteral("- ")))
        text.replace(0, 2, QStringLiteral("• "));
    // The links are taken from the text after the bullet was put in, so their positions count it:
    // "- [docs](u)" gives start 2, end 6.
    return {{QStringLiteral("kind"), QStringLiteral("paragraph")},
            {QStringLiteral("text"), text},
            {QStringLiteral("large"), false},
            {QStringLiteral("links"), linksOf(text)}};
}

QVariantList rows(const QString& notes) {
    QVariantList result;
    // Empty parts are kept by the split, so blank lines become spacers and empty notes give a
    // single spacer.
    for (const QString& line : notes.split(QLatin1Char('\n')))
        result << row(line);
    return result;
}

} // namespace hn::ReleaseNotesText
