#pragma once

#include "engine/core/GameKind.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace hn::test {

// Debian's Wine and our own Windows programs, as the build found them.
namespace RealWine {

QString wine();       // the wine64 loader
QString wineServer(); // its wineserver
// A Windows program of tests/wine/programs, built by the MinGW cross compiler.
QString program(const QString& fileName);
// Why the real-Wine tests cannot run on this machine, naming the Debian packages to install;
// none when they can.
std::optional<QString> unavailable();

} // namespace RealWine

// A CrossOver-like bottle made from the real Wine prefix that the test run prepared once
// (wineboot is slow): the prefix is copied into `path` (its Windows program files linked, not
// copied; the files Wine or haulnet-cli write are the bottle's own), given a cxbottle.conf,
// the stand-in Steam and the stand-in game where CrossOver keeps them, and its Windows user's
// Documents folder is `documents`, as CrossOver maps it to the user's own. The Wine server runs
// with `temporary` as its TMPDIR. When the object dies, the bottle is stopped.
class RealWineBottle {
public:
    RealWineBottle(QString path, QString home, QString documents, QString temporary);
    ~RealWineBottle();
    RealWineBottle(const RealWineBottle&) = delete;
    RealWineBottle& operator=(const RealWineBottle&) = delete;

    const QString& path() const { return m_path; }
    QString steamExecutable() const;
    QString gameDirectory(GameKind game = GameKind::ets2) const;
    QString gameExecutable(GameKind game = GameKind::ets2) const;
    // The file that ends the stand-in game.
    QString gameStopFile(GameKind game = GameKind::ets2) const;

    // The environment the launcher gives the Wine programs it starts itself, for this bottle.
    QProcessEnvironment environment() const;

    // Puts `program` (a Windows program of tests/wine/programs) at `relative` in the bottle,
    // replacing what is there without touching the prefix it was made from.
    void place(const QString& program, const QString& relative);

    // Makes Wine run the file at system32/<program> instead of its builtin program of that
    // name, as a user's DLL override does. Call it while the bottle is stopped.
    void preferNative(const QString& program) const;

    // Starts `wine <windowsProgram> <arguments>` in the bottle and does not wait for it.
    void start(const QString& windowsProgram, const QStringList& arguments = {}) const;

    // Stops every process of the bottle (wineserver -k) and waits until none runs any more;
    // says whether they all ended within `boundSeconds`.
    bool stop(int boundSeconds = 60) const;

    // The processes that run for this bottle: Wine programs, winedbg and the wineserver,
    // found by the WINEPREFIX they were started with.
    std::vector<pid_t> processes() const;
    // Those of them that run the Windows program `windowsPath` (such as
    // C:\windows\system32\winedbg.exe): Wine puts that path at the start of a
    // process's command line once it has loaded the program.
    std::vector<pid_t> running(const QString& windowsPath) const;
    // Whether, within `boundSeconds`, no process of the bottle runs a program whose command
    // line holds `name`. Only a failure waits the bound out: a winedbg that was ended still took
    // more than 20 s to leave on a machine running two suites on each of its cores.
    bool settles(const QString& name, int boundSeconds = 60) const;
    // Their command lines, one a line, for a failure message.
    QString describe(const std::vector<pid_t>& processes) const;

private:
    void copyPrefix() const;
    void nameServerFolder() const;
    void mapUserFolders() const;

    QString m_path, m_home, m_documents, m_temporary;
};

} // namespace hn::test
