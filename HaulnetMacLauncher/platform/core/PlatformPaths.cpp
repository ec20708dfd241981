/*
 * Builds the set of folders and files the launcher uses, from a home folder and an environment
 * passed in, with one layout for Linux and one for macOS. The Linux layout lets absolute XDG
 * variables and the user's folder list override defaults under the home folder. One process-wide
 * set is built from the real system when first asked for, unless setCurrent has already put
 * another in its place; a mutex guards both steps.
 */
#include "platform/core/PlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <mutex>
#include <optional>

namespace hn {
namespace {

const QString appFolderName = QStringLiteral("HaulnetMacLauncher");

// An XDG variable counts only when it holds an absolute path: the XDG base
// directory rules say a relative one is to be ignored.
std::optional<QString> absoluteVariable(const QProcessEnvironment& env, const QString& name) {
    // An unset variable reads as an empty string, so unset and empty both give nothing and the
    // caller's value_or supplies the default.
    const QString value = env.value(name);
    if (value.isEmpty() || !QDir::isAbsolutePath(value))
        return std::nullopt;
    return QDir::cleanPath(value);
}

QString temporaryFolder(const QProcessEnvironment& env) {
    return absoluteVariable(env, QStringLiteral("TMPDIR")).value_or(QStringLiteral("/tmp"));
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs: lines like XDG_DOCUMENTS_DIR="$HOME/Documents".
// Only "$HOME/..." and absolute values are meaningful there.
std::optional<QString> xdgDocuments(const QString& configHome, const QString& home) {
    QFile file(configHome + QStringLiteral("/user-dirs.dirs"));
    // A missing file has size 0 and then fails to open, so it ends here as well, as does one above
    // 64 KiB, before any of it is read.
    if (file.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    // Captures the text between the quotes, letting a backslash escape the character after it, so
    // an escaped quote does not end the value. A commented-out line does not match, because only
    // spaces may come before the name.
    static const QRegularExpression line(
        QStringLiteral(R"(^\s*XDG_DOCUMENTS_DIR\s*=\s*"((?:[^"\\]|\\.)*)\"\s*$)"));
    while (!file.atEnd()) {
        const QString text = QString::fromUtf8(file.readLine()).trimmed();
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch())
            continue;
        QString value = match.captured(1);
        value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        // The five characters of $HOME give way to the home folder: with home /home/u,
        // "$HOME/Papers" becomes /home/u/Papers.
        if (value.startsWith(QLatin1String("$HOME")))
            value = home + value.mid(5);
        // A value of just $HOME means "no Documents folder"; we keep ~/Documents then.
        if (!QDir::isAbsolutePath(value) || QDir::cleanPath(value) == QDir::cleanPath(home))
            return std::nullopt;
        // The first matching line decides; later ones are not read.
        return QDir::cleanPath(value);
    }
    return std::nullopt;
}

std::mutex& currentMutex() {
    static std::mutex mutex;
    return mutex;
}

// Empty until the first current() or setCurrent(). Callers hold currentMutex() while they fill or
// replace it.
std::optional<PlatformPaths>& currentPaths() {
    static std::optional<PlatformPaths> paths;
    return paths;
}

} // namespace

PlatformPaths PlatformPaths::forLinux(const QString& home, const QProcessEnvironment& env) {
    const QString dataHome = absoluteVariable(env, QStringLiteral("XDG_DATA_HOME"))
                                 .value_or(home + QStringLiteral("/.local/share"));
    // Used twice below, to find user-dirs.dirs and to place the defaults file. With
    // XDG_CONFIG_HOME=/cfg the latter is /cfg/HaulnetMacLauncher/defaults.json; with a relative
    // value such as cfg it falls back to .config under the home folder.
    const QString configHome = absoluteVariable(env, QStringLiteral("XDG_CONFIG_HOME"))
                                   .value_or(home + QStringLiteral("/.config"));
    PlatformPaths paths;
    paths.home = home;
    paths.applicationSupport = dataHome;
    paths.documents = xdgDocuments(configHome, home).value_or(home + QStringLiteral("/Documents"));
    paths.temporary = temporaryFolder(env);
    paths.crossOverApp = QStringLiteral("/opt/cxoffice");
    paths.crossOverWine = QStringLiteral("/opt/cxoffice/bin/wine");
    paths.crossOverWineServer = QStringLiteral("/opt/cxoffice/bin/wineserver");
    paths.bottlesFolder = home + QStringLiteral("/.cxoffice");
    paths.userDefaultsFile =
        configHome + QLatin1Char('/') + appFolderName + QStringLiteral("/defaults.json");
    return paths;
}

PlatformPaths PlatformPaths::forMacOS(const QString& home, const QProcessEnvironment& env) {
    const QString crossOver = QStringLiteral("/Applications/CrossOver.app");
    // Both wine programs sit in this folder inside the application bundle, so their paths are
    // built from it.
    const QString hosted =
        crossOver +
        QStringLiteral("/Contents/SharedSupport/CrossOver/CrossOver-Hosted Application");
    PlatformPaths paths;
    paths.home = home;
    paths.applicationSupport = home + QStringLiteral("/Library/Application Support");
    paths.documents = home + QStringLiteral("/Documents");
    // The one path here that depends on the environment; the others follow from the home folder or
    // are fixed.
    paths.temporary = temporaryFolder(env);
    paths.crossOverApp = crossOver;
    paths.crossOverWine = hosted + QStringLiteral("/wine");
    paths.crossOverWineServer = hosted + QStringLiteral("/wineserver");
    paths.bottlesFolder = home + QStringLiteral("/Library/Application Support/CrossOver/Bottles");
    paths.userDefaultsFile =
        home + QStringLiteral("/Library/Preferences/") + appFolderName + QStringLiteral(".json");
    return paths;
}

PlatformPaths PlatformPaths::forThisSystem() {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = QDir::homePath();
#ifdef Q_OS_MACOS
    return forMacOS(home, env);
#else
    return forLinux(home, env);
#endif
}

const PlatformPaths& PlatformPaths::current() {
    std::lock_guard lock(currentMutex());
    auto& paths = currentPaths();
    // Built once and then reused, so a change to the environment after the first call has no
    // effect on it. A set stored earlier by setCurrent is kept, and the real system is not
    // consulted then.
    if (!paths)
        paths = forThisSystem();
    return *paths;
}

void PlatformPaths::setCurrent(const PlatformPaths& paths) {
    std::lock_guard lock(currentMutex());
    currentPaths() = paths;
}

} // namespace hn
