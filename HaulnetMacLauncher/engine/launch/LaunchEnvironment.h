#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <optional>

namespace hn {

// The environments of a launch, built from plain values so that tests can give a home,
// user and bottle of their own.
namespace LaunchEnvironment {

// Asks haulnet-cli for unbuffered output. The tool writes unbuffered anyway; the variable
// is set so that an older tool behaves the same.
inline const QString unbufferedOutputVariable = QStringLiteral("HAULNET_UNBUFFERED");
inline const QString searchPath =
    QStringLiteral("/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin");
// The Steam overlay and CoreAudio's Wine driver break the game's start in a bottle.
inline const QString dllOverrides =
    QStringLiteral("gameoverlayrenderer64.dll=d;winecoreaudio.drv=d");

struct Inputs {
    QString home;
    QString userName;
    QProcessEnvironment launcher; // the launcher's own environment
    QString temporaryDirectory;   // the platform's temporary folder for the user
    QString winePath;
    QString wineServerPath;
    QString bottlePath;
    std::optional<QString> cliDirectory;
    QString applicationDataDirectory;
};

// The login name of the user running the launcher.
QString currentUserName();

// The eleven variables the launch script sets for haulnet-cli.
QMap<QString, QString> scriptVariables(const Inputs& inputs);

// The environment of the script process: the launcher's own, with TERM and TERM_PROGRAM
// set for the terminal it runs in.
QProcessEnvironment scriptProcessEnvironment(const QProcessEnvironment& launcher);

// A fresh environment for the Wine programs the launcher starts outside the script (Steam,
// the bottle stop, the process probe). Of the launcher's own environment only TMPDIR and
// __CF_USER_TEXT_ENCODING are passed on.
QProcessEnvironment processEnvironment(const Inputs& inputs);

} // namespace LaunchEnvironment
} // namespace hn
