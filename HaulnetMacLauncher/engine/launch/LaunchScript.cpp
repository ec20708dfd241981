#include "engine/launch/LaunchScript.h"

namespace hn::LaunchScript {
namespace {

const QString kContinuation = QStringLiteral(" \\");

// The variables of a command are the shell's own assignments in front of it, never `env`'s:
// env takes every word with a "=" anywhere in it for an assignment and runs the first word
// without one, so a program path under a folder such as "Games=Old" would make it run the
// next word ("-w", "-k") from PATH. The shell takes only an unquoted NAME= at the start of a
// word for an assignment, and every path here is a quoted word or a quoted expansion.

// Lines 8 to 10: what happens to the bottle before the tool runs.
QStringList bottleBlock(const Inputs& in) {
    if (!in.mode.resetsBottle())
        return {
            QStringLiteral("# Reuse Steam in this bottle. No shutdown and no cold-start delay.")};
    // wineserver -k exits 1 when no server runs in the prefix: the bottle is already
    // stopped, which a cold start meets whenever the probe's own server has gone by then.
    // Any other failure ends the script with 1: the tool must not start the game into a
    // bottle whose old processes may still be running.
    return {QStringLiteral(R"(CX_BOTTLE="$bottle" WINEPREFIX="$bottle" "$wine_server" -k )"
                           R"(2>/dev/null || (( $? == 1 )) || exit 1)"),
            QStringLiteral("sleep 8"),
            in.restartMarkerPath ? QStringLiteral("/bin/rm -f -- ") + quote(*in.restartMarkerPath) +
                                       QStringLiteral(" || exit 1")
                                 : QString()};
}

QString variableLines(const QMap<QString, QString>& environment) {
    QStringList lines;
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        lines << QStringLiteral("  ") + it.key() + QLatin1Char('=') + quote(it.value()) +
                     kContinuation;
    return lines.join(QLatin1Char('\n'));
}

QString commandWords(const Inputs& in) {
    QStringList words{quote(in.cli)};
    for (const QString& argument : in.arguments)
        words << quote(argument);
    return words.join(kContinuation + QStringLiteral("\n    "));
}

} // namespace

QString quote(const QString& text) {
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString render(const Inputs& in) {
    QStringList lines{
        QStringLiteral("#!/bin/zsh"),
        QStringLiteral("stty rows 30 columns 120 2>/dev/null || true"),
        QStringLiteral("bottle=") + quote(in.bottle),
        QStringLiteral("wine_server=") + quote(in.wineServer),
        QStringLiteral("status_file=") + quote(in.statusPath),
        QStringLiteral(R"(trap 'exit_code=$?; printf "%s\n" "$exit_code" > "$status_file"' EXIT)"),
        QString(),
    };
    lines << bottleBlock(in);
    lines << QStringLiteral("cd ") + quote(in.directory) + QStringLiteral(" || exit 1");
    lines << QString();
    if (!in.environment.isEmpty())
        lines << variableLines(in.environment);
    lines << QStringLiteral("  ") + commandWords(in);
    lines << QStringLiteral("exit $?");
    return lines.join(QLatin1Char('\n'));
}

} // namespace hn::LaunchScript
