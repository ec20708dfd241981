/*
 * Builds the variable sets for a launch from an Inputs value: a name-sorted map for the script's
 * command, and a complete environment for programs started directly. Both begin or continue with
 * addWineVariables, then lay the compatibility profile over it and set the DLL overrides last.
 * QProcessEnvironment holds one value per name and a later insert replaces an earlier one, so this
 * order decides which value wins. The script's own process is treated differently: it gets a copy
 * of the launcher's environment with two names set anew.
 */
#include "engine/launch/LaunchEnvironment.h"

#include "engine/graphics/CompatibilityProfile.h"

#include <pwd.h>
#include <unistd.h>

namespace hn::LaunchEnvironment {
namespace {

// What both environments say about Wine and the bottle, in the order they are set.
void addWineVariables(QProcessEnvironment& env, const Inputs& in) {
    env.insert(QStringLiteral("PATH"), searchPath);
    env.insert(QStringLiteral("WINE"), in.winePath);
    env.insert(QStringLiteral("WINESERVER"), in.wineServerPath);
    env.insert(QStringLiteral("CX_BOTTLE"), in.bottlePath);
    env.insert(QStringLiteral("WINEPREFIX"), in.bottlePath);
    env.insert(QStringLiteral("WINEARCH"), QStringLiteral("win64"));
    env.insert(unbufferedOutputVariable, QStringLiteral("1"));
}

// Tests whether the name is present, not whether it has text: a variable the launcher holds as an
// empty string is passed on empty, and only a missing one takes the fallback.
QString inheritedOr(const QProcessEnvironment& launcher, const QString& key,
                    const QString& fallback) {
    return launcher.contains(key) ? launcher.value(key) : fallback;
}

} // namespace

QString currentUserName() {
    // A null entry means no account record was found for the user id. USER is read then, and the
    // result is empty when that is unset too.
    if (const passwd* entry = getpwuid(getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

QMap<QString, QString> scriptVariables(const Inputs& in) {
    QProcessEnvironment env;
    addWineVariables(env, in);
    env.insert(QStringLiteral("XDG_DATA_HOME"), in.applicationDataDirectory);
    const QMap<QString, QString>& profile = CompatibilityProfile::environment();
    for (auto it = profile.cbegin(); it != profile.cend(); ++it)
        env.insert(it.key(), it.value());
    // Inserted after the profile, so a profile entry of the same name cannot displace this value.
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), dllOverrides);
    QMap<QString, QString> variables;
    for (const QString& key : env.keys())
        variables.insert(key, env.value(key));
    return variables;
}

QProcessEnvironment scriptProcessEnvironment(const QProcessEnvironment& launcher) {
    QProcessEnvironment env = launcher;
    env.insert(QStringLiteral("TERM"), QStringLiteral("xterm-256color"));
    env.insert(QStringLiteral("TERM_PROGRAM"), QStringLiteral("HaulnetMacLauncher"));
    return env;
}

QProcessEnvironment processEnvironment(const Inputs& in) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), in.home);
    env.insert(QStringLiteral("USER"), in.userName);
    env.insert(QStringLiteral("LOGNAME"), in.userName);
    env.insert(QStringLiteral("TMPDIR"),
               inheritedOr(in.launcher, QStringLiteral("TMPDIR"), in.temporaryDirectory));
    env.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/zsh"));
    env.insert(QStringLiteral("COMMAND_MODE"), QStringLiteral("unix2003"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_CTYPE"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
    env.insert(QStringLiteral("MallocNanoZone"), QStringLiteral("0"));
    env.insert(QStringLiteral("XPC_FLAGS"), QStringLiteral("0x0"));
    env.insert(QStringLiteral("XPC_SERVICE_NAME"), QStringLiteral("0"));
    env.insert(QStringLiteral("__CF_USER_TEXT_ENCODING"),
               inheritedOr(in.launcher, QStringLiteral("__CF_USER_TEXT_ENCODING"),
                           QStringLiteral("0x1F5:0x1D:0x2B")));
    addWineVariables(env, in);
    // Without a tool folder PWD names the home folder. Setting the variable does not move the
    // process there.
    env.insert(QStringLiteral("PWD"), in.cliDirectory.value_or(in.home));
    env.insert(QStringLiteral("XDG_DATA_HOME"), in.applicationDataDirectory);
    const auto& profile = CompatibilityProfile::environment();
    for (auto it = profile.cbegin(); it != profile.cend(); ++it)
        env.insert(it.key(), it.value());
    env.insert(QStringLiteral("WINEDLLOVERRIDES"), dllOverrides);
    return env;
}

} // namespace hn::LaunchEnvironment
