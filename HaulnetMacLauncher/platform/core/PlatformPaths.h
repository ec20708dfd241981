#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace hn {

// The places the launcher reads and writes outside its bundle. Every path is
// a plain value so that tests inject a temporary home; nothing here touches
// the file system except forLinux reading the user's XDG folder list.
struct PlatformPaths {
    QString home;
    QString applicationSupport; // per-user application data
    QString documents;          // where the games and the client write their logs
    QString temporary;
    QString crossOverApp;        // the CrossOver installation itself
    QString crossOverWine;       // CrossOver's `wine`
    QString crossOverWineServer; // CrossOver's `wineserver`
    QString bottlesFolder;       // the folder of CrossOver bottles
    QString userDefaultsFile;    // where the standard UserDefaults lives

    // CrossOver for Linux and the XDG folders. XDG_DATA_HOME, XDG_CONFIG_HOME
    // and TMPDIR count only when set to an absolute path.
    static PlatformPaths forLinux(const QString& home, const QProcessEnvironment& env);
    // The macOS layout: ~/Library/..., /Applications/CrossOver.app. TMPDIR
    // from `env` when absolute, else /tmp.
    static PlatformPaths forMacOS(const QString& home,
                                  const QProcessEnvironment& env = QProcessEnvironment());
    // The layout of the OS we run on, from the real home and environment.
    static PlatformPaths forThisSystem();

    // forThisSystem() unless replaced.
    static const PlatformPaths& current();
    static void setCurrent(const PlatformPaths& paths);

    friend bool operator==(const PlatformPaths&, const PlatformPaths&) = default;
};

} // namespace hn
