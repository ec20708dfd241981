/*
 * Checks the folder layout PlatformPaths gives for Linux and for macOS against literal paths. The
 * Linux tests hand in the home and the environment as arguments, and the test of the documents
 * folder also needs a real home, because the answer comes from a file below it. The last test
 * swaps the process-wide current paths, which outlive the test, and so has to put them back.
 */
#include "platform/core/PlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using hn::PlatformPaths;

namespace {

// Starts from an empty environment instead of the system's, so a variable missing from the list is
// truly unset for forLinux. If a name is listed twice, the last value wins, since insert replaces.
QProcessEnvironment environment(const std::vector<std::pair<QString, QString>>& variables) {
    QProcessEnvironment env;
    for (const auto& [name, value] : variables)
        env.insert(name, value);
    return env;
}

} // namespace

TEST(PlatformPaths, LinuxFoldersHonourOnlyAbsoluteXdgValues) {
    const QString home = QStringLiteral("/home/driver");
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> env;
        QString applicationSupport;
        QString userDefaultsFile;
        QString temporary;
    };
    const QString defaultSupport = home + "/.local/share";
    const QString defaultConfig = home + "/.config/HaulnetMacLauncher/defaults.json";
    // A value counts only when it starts with "/": "./cfg" and "tmp" give the same paths as unset
    // variables. A trailing slash is dropped, so "/srv/data/" is expected back as "/srv/data".
    // XDG_CONFIG_HOME replaces only the ".config" part, and the file's own subfolder still follows
    // it.
    const std::vector<Case> cases = {
        {"unset", {}, defaultSupport, defaultConfig, "/tmp"},
        {"empty",
         {{"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""}, {"TMPDIR", ""}},
         defaultSupport,
         defaultConfig,
         "/tmp"},
        {"relative",
         {{"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "./cfg"}, {"TMPDIR", "tmp"}},
         defaultSupport,
         defaultConfig,
         "/tmp"},
        {"absolute",
         {{"XDG_DATA_HOME", "/srv/data/"}, {"XDG_CONFIG_HOME", "/srv/cfg"}, {"TMPDIR", "/var/t/"}},
         "/srv/data",
         "/srv/cfg/HaulnetMacLauncher/defaults.json",
         "/var/t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlatformPaths paths = PlatformPaths::forLinux(home, environment(c.env));
        EXPECT_EQ(paths.home, home);
        EXPECT_EQ(paths.applicationSupport, c.applicationSupport);
        EXPECT_EQ(paths.userDefaultsFile, c.userDefaultsFile);
        EXPECT_EQ(paths.temporary, c.temporary);
        // No variable in the table moves this folder or the three CrossOver paths below.
        EXPECT_EQ(paths.documents, home + "/Documents");
        EXPECT_EQ(paths.crossOverWine, "/opt/cxoffice/bin/wine");
        EXPECT_EQ(paths.crossOverWineServer, "/opt/cxoffice/bin/wineserver");
        EXPECT_EQ(paths.bottlesFolder, home + "/.cxoffice");
    }
}

TEST(PlatformPaths, LinuxDocumentsComeFromTheUserFolderList) {
    struct Case {
        const char* name;
        QByteArray userDirs;
        QString documents; // relative to the home when it starts without "/"
    };
    // "$HOME" stands for the home passed to forLinux. An entry that names the home itself counts
    // as no entry, so "$HOME/" falls back to Documents just as a missing one does.
    const std::vector<Case> cases = {
        {"home relative",
         "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
         "Dokumente"},
        {"absolute", "XDG_DOCUMENTS_DIR=\"/data/docs\"\n", "/data/docs"},
        {"just the home means none", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "Documents"},
        {"relative is ignored", "XDG_DOCUMENTS_DIR=\"docs\"\n", "Documents"},
        {"no entry", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "Documents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each case, so the list written for one case cannot be read by the next.
        QTemporaryDir home;
        QDir(home.path()).mkpath(".config");
        QFile file(home.filePath(".config/user-dirs.dirs"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.userDirs);
        // Closing flushes QFile's buffer; until then the list could still be missing from the disk
        // when it is looked up by path.
        file.close();
        const PlatformPaths paths = PlatformPaths::forLinux(home.path(), QProcessEnvironment());
        const QString expected =
            c.documents.startsWith('/') ? c.documents : home.path() + '/' + c.documents;
        EXPECT_EQ(paths.documents, expected);
    }
}

TEST(PlatformPaths, MacOSKeepsCrossOversOwnLayout) {
    const PlatformPaths paths = PlatformPaths::forMacOS("/Users/driver");
    const QString hosted = "/Applications/CrossOver.app/Contents/SharedSupport/CrossOver/"
                           "CrossOver-Hosted Application";
    EXPECT_EQ(paths.crossOverWine, hosted + "/wine");
    EXPECT_EQ(paths.crossOverWineServer, hosted + "/wineserver");
    EXPECT_EQ(paths.bottlesFolder, "/Users/driver/Library/Application Support/CrossOver/Bottles");
    EXPECT_EQ(paths.applicationSupport, "/Users/driver/Library/Application Support");
    EXPECT_EQ(paths.documents, "/Users/driver/Documents");
    EXPECT_EQ(paths.temporary, "/tmp");
}

TEST(PlatformPaths, TheCurrentPathsCanBeReplaced) {
    const PlatformPaths original = PlatformPaths::current();
    PlatformPaths injected = PlatformPaths::forLinux("/tmp/fake-home", QProcessEnvironment());
    PlatformPaths::setCurrent(injected);
    EXPECT_EQ(PlatformPaths::current(), injected);
    // Without this, later tests in the same process would get the fake home. The check above is an
    // EXPECT, so even its failure does not skip the restore.
    PlatformPaths::setCurrent(original);
    EXPECT_EQ(PlatformPaths::current(), original);
}
