/*
 * Assembles the report text from a header and three log sections. The header needs only the
 * collected values, while build reads files. Each log is cut to its limit first and redacted
 * afterwards, so redaction works on a bounded text. The header does not pass through redaction, so
 * a new field there appears exactly as collected.
 */
#include "services/diagnostics/DiagnosticsReport.h"

#include "engine/launch/ConsoleBuffer.h"
#include "engine/privacy/DiagnosticPrivacy.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace hn {
namespace {

const QString privacyNote = QStringLiteral(
    "\n\nOnly bounded launcher/game/client logs are included. No chat logs, saves, credentials, "
    "screenshots or raw configuration. Review before sharing; automatic redaction cannot "
    "guarantee removal of every personal detail.\n");

QString checkLines(const QList<EnvironmentCheck>& checks) {
    QStringList lines;
    for (const EnvironmentCheck& check : checks)
        lines << check.title() + QStringLiteral(": ") +
                     (check.ok() ? QStringLiteral("OK") : QStringLiteral("MISSING"));
    return lines.join(QLatin1Char('\n'));
}

// Log text should enter the report through here, since this is where redaction is applied. The
// leading line feed, with the one build joins by, leaves a blank line before the title.
QString section(const QString& title, const QString& text, const QString& home) {
    return QStringLiteral("\n--- ") + title + QStringLiteral(" ---\n") +
           DiagnosticPrivacy::redact(text, home);
}

// "[unavailable]" for a missing path, file or folder, by tail's own rules.
QString logTail(const QString& path) {
    return DiagnosticPrivacy::tail(path, DiagnosticsReport::logBytes);
}

// The console's last characters from its first whole line: a line the cut begins inside is no
// line the redaction can read (the tail of an address, part of a user's name), so it goes, as
// it goes from a log's tail.
QString consoleTail(const QString& console) {
    QString tail = ConsoleBuffer::tailOf(console, DiagnosticsReport::consoleCharacters);
    // Equal sizes mean nothing was cut, so the first line is whole and stays.
    if (tail.size() == console.size())
        return tail;
    // A cut tail "lice/x\nok\n" becomes "ok\n". Without a line feed the whole tail is one partial
    // line, and nothing is reported. A cut that falls exactly on a line start still loses that
    // line.
    const qsizetype lineFeed = tail.indexOf(QLatin1Char('\n'));
    if (lineFeed < 0)
        return QString();
    tail.remove(0, lineFeed + 1);
    return tail;
}

// Case matters, and suffix() looks after the last dot: "client_1.old.txt" qualifies,
// "client_1.TXT" does not.
bool isClientLog(const QString& name) {
    return name.startsWith(QLatin1String("client_")) &&
           QFileInfo(name).suffix() == QLatin1String("txt");
}

} // namespace

QString DiagnosticsReport::header(const DiagnosticsInputs& inputs) {
    return QStringLiteral("Haulnet Mac Launcher diagnostics\nVersion: ") + inputs.version +
           QStringLiteral(" (") + inputs.build + QStringLiteral(")\nmacOS: ") +
           inputs.systemVersion + QStringLiteral("\nCrossOver: ") + inputs.crossOverVersion +
           QStringLiteral("\nGame: ") + inputs.game +
           QStringLiteral("\nProfile: D3DMetal + MSync / DX11\nMicrophone: ") +
           QString::number(inputs.microphoneStatus) + QLatin1Char('\n') +
           checkLines(inputs.checks) + privacyNote;
}

QString DiagnosticsReport::build(const QString& header, const DiagnosticsInputs& inputs) {
    const QString console = consoleTail(inputs.console);
    const QString client = newestClientLog(inputs.clientLogFolder);
    return QStringList{header, section(QStringLiteral("Launcher"), console, inputs.home),
                       section(QStringLiteral("Game"), logTail(inputs.gameLog), inputs.home),
                       section(QStringLiteral("Multiplayer client"), logTail(client), inputs.home)}
        .join(QLatin1Char('\n'));
}

QString DiagnosticsReport::newestClientLog(const QString& folder) {
    // QDir takes an empty path as the current directory, which would list unrelated files.
    if (folder.isEmpty())
        return QString();
    const QDir dir(folder);
    QStringList names =
        dir.entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Unsorted);
    names.removeIf([](const QString& name) { return !isClientLog(name); });
    // Sorting by name first settles ties: a later file replaces the pick only when the pick is
    // earlier, so of equal dates the first name stays.
    std::sort(names.begin(), names.end());
    QString newest;
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (newest.isEmpty() || DiagnosticPrivacy::modifiedEarlier(newest, path))
            newest = path;
    }
    return newest;
}

} // namespace hn
