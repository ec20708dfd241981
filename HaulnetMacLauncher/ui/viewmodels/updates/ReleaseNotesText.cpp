#include "ui/viewmodels/updates/ReleaseNotesText.h"

#include "engine/core/StrictUtf8.h"
#include "engine/l10n/L.h"
#include "platform/core/Bundle.h"
#include "services/updates/LatestReleaseNotes.h"

#include <QFile>
#include <QStringList>

namespace hn::ReleaseNotesText {
namespace {

std::optional<QString> readChangelog(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumBytes)
        return std::nullopt;
    const QByteArray bytes = file.read(maximumBytes + 1);
    if (bytes.size() > maximumBytes)
        return std::nullopt;
    const std::optional<QString> text = strictUtf8(bytes);
    return text ? LatestReleaseNotes::extract(*text) : std::nullopt;
}

} // namespace

QString resourcePath(const Bundle& bundle, AppLanguage language) {
    QString name = QStringLiteral("CHANGELOG");
    if (language != AppLanguage::english)
        name += QLatin1Char('.') + AppLanguages::rawValue(language);
    return bundle.resourcePath(QStringLiteral("changelogs/") + name + QStringLiteral(".md"));
}

QString load(const Bundle& bundle, AppLanguage language) {
    if (const std::optional<QString> notes = readChangelog(resourcePath(bundle, language)))
        return *notes;
    return L(QStringLiteral("center.notes.unavailable"));
}

QVariantMap row(const QString& line) {
    if (line.isEmpty())
        return {{QStringLiteral("kind"), QStringLiteral("spacer")},
                {QStringLiteral("text"), QString()},
                {QStringLiteral("large"), false}};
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
    return {{QStringLiteral("kind"), QStringLiteral("paragraph")},
            {QStringLiteral("text"), text},
            {QStringLiteral("large"), false}};
}

QVariantList rows(const QString& notes) {
    QVariantList result;
    for (const QString& line : notes.split(QLatin1Char('\n')))
        result << row(line);
    return result;
}

} // namespace hn::ReleaseNotesText
