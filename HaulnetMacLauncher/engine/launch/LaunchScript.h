#pragma once

#include "engine/probe/BottleLaunchMode.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace hn {

// The zsh script that runs one launch attempt: it sizes the terminal, records its own exit
// status in the status file, stops the bottle unless the running Steam is reused, and runs
// haulnet-cli with the launch's variables, which the shell sets in front of the command. The
// launcher never starts the tool directly, so that the status file and the terminal are the
// same for every attempt.
namespace LaunchScript {

// POSIX single quoting: the text between single quotes, each "'" written as '\''.
// Nothing else needs escaping between single quotes.
QString quote(const QString& text);

struct Inputs {
    BottleLaunchMode mode = BottleLaunchMode::coldStart;
    QString bottle;
    QString wineServer;
    QString directory; // working folder of the tool
    QString cli;       // path of haulnet-cli
    QStringList arguments;
    // Variable name -> value. Names go in as they are (they are ours, shell identifiers); a
    // QMap keeps the lines in name order however the entries were added.
    QMap<QString, QString> environment;
    QString statusPath;
    std::optional<QString> restartMarkerPath;
};

// The whole script: lines joined by single line feeds, none after the last line.
QString render(const Inputs& inputs);

} // namespace LaunchScript
} // namespace hn
