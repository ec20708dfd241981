#include "services/updates/LatestReleaseNotes.h"

#include <QStringList>

namespace hn::LatestReleaseNotes {
namespace {

bool isSectionHeading(const QString& line) {
    return line.startsWith(QStringLiteral("## "));
}

} // namespace

std::optional<QString> extract(const QString& changelog) {
    // A lone carriage return is part of its line; only CR LF is a line end.
    QString text = changelog;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    qsizetype first = 0;
    while (first < lines.size() && !isSectionHeading(lines[first]))
        ++first;
    if (first == lines.size())
        return std::nullopt;
    qsizetype end = first + 1;
    while (end < lines.size() && !isSectionHeading(lines[end]))
        ++end;
    return lines.mid(first, end - first).join(QLatin1Char('\n')).trimmed();
}

} // namespace hn::LatestReleaseNotes
