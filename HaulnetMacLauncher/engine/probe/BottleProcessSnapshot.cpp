/*
 * Turns winedbg's process listing into a set of lower-case file names, which the queries then look
 * up. The text must hold the header words and then at least one process row; otherwise the
 * constructor throws, so unreadable output is not taken for a bottle with nothing running.
 */
#include "engine/probe/BottleProcessSnapshot.h"

#include "engine/probe/WineProcessProbeError.h"

#include <QRegularExpression>

namespace hn {

namespace {

// One process row of winedbg's "info process": pid (hex), thread count, an
// optional child marker "\_", and the executable in single quotes.
const QRegularExpression& processLine() {
    // Multiline mode lets ^ and $ match at line ends inside the text, so one pass over the whole
    // output finds the rows. The trailing class admits the carriage return of a Windows line end.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[ =]*[0-9a-fA-F]+\s+[0-9]+\s+(?:\\_\s*)?'([^'\r\n]+)'[ \t\r]*$)"),
        QRegularExpression::MultilineOption);
    return pattern;
}

// Either slash separates, so C:\Steam/Steam.exe gives steam.exe.
QString fileName(QString windowsPath) {
    windowsPath.replace(u'\\', u'/');
    const QStringList pieces = windowsPath.split(u'/', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.last().toLower();
}

void requireHeader(const QString& output) {
    for (const char* word : {"pid", "threads", "executable"}) {
        if (!output.contains(QLatin1String(word)))
            throw WineProcessProbeError(WineProcessProbeErrorKind::unrecognizedOutput);
    }
}

} // namespace

BottleProcessSnapshot::BottleProcessSnapshot(const QString& output) {
    requireHeader(output);
    auto matches = processLine().globalMatch(output);
    if (!matches.hasNext())
        throw WineProcessProbeError(WineProcessProbeErrorKind::unrecognizedOutput);
    while (matches.hasNext())
        m_executables.insert(fileName(matches.next().captured(1)));
}

// The names are stored as given, so they must already be lower-case for the lookups below to find
// them.
BottleProcessSnapshot BottleProcessSnapshot::withExecutables(QSet<QString> executables) {
    BottleProcessSnapshot snapshot;
    snapshot.m_executables = std::move(executables);
    return snapshot;
}

bool BottleProcessSnapshot::steamIsRunning() const {
    return m_executables.contains(QStringLiteral("steam.exe"));
}

bool BottleProcessSnapshot::truckGameIsRunning() const {
    return m_executables.contains(QStringLiteral("amtrucks.exe")) ||
           m_executables.contains(QStringLiteral("eurotrucks2.exe"));
}

} // namespace hn
