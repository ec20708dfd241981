/*
 * Turns a set of paths into five pass-or-fail rows and maps the first failure to a launch issue.
 * Each row is built by its own helper from the disk as it is at that moment. The rows carry no
 * kind of their own, so firstMissing relies on the order in which evaluate lists them.
 */
#include "engine/bottle/ReadinessChecks.h"

#include "engine/bottle/Bottle.h"
#include "engine/bottle/BottleLayout.h"
#include "engine/l10n/L.h"

#include <QFileInfo>
#include <algorithm>
#include <array>

namespace hn::ReadinessChecks {

namespace {

bool exists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool isExecutableFile(const QString& path) {
    if (path.isEmpty())
        return false;
    QFileInfo info(path);
    // Folders usually carry the execute bit too, so the file test is needed to refuse them.
    return info.isFile() && info.isExecutable();
}

EnvironmentCheck wineCheck(const Inputs& in) {
    return EnvironmentCheck(QStringLiteral("CrossOver Wine"),
                            exists(in.winePath) ? L("Elérhető") : L("CrossOver nem található"),
                            isExecutableFile(in.winePath));
}

// An empty bottle path gives an empty configuration path, which exists refuses, so the row fails
// without a case of its own.
EnvironmentCheck bottleCheck(const Inputs& in) {
    return EnvironmentCheck(L("CrossOver-palack"),
                            in.bottlePath.isEmpty() ? L("Nincs kiválasztva")
                                                    : Bottle(in.bottlePath).name(),
                            exists(BottleLayout::configurationFile(in.bottlePath)));
}

EnvironmentCheck steamCheck(const Inputs& in) {
    const bool installed = exists(in.steamPath);
    return EnvironmentCheck(QStringLiteral("Windows Steam"),
                            installed ? L("Telepítve") : L("Nem található a palackban"), installed);
}

EnvironmentCheck gameCheck(const Inputs& in) {
    const bool installed = exists(in.gameExecutablePath);
    return EnvironmentCheck(GameKinds::rawValue(in.game),
                            installed ? L("Windows-verzió telepítve") : L("A játékfájl hiányzik"),
                            installed);
}

EnvironmentCheck cliCheck(const Inputs& in) {
    // The injector counts only beside a tool that can run.
    const bool ok = isExecutableFile(in.cliPath) && exists(in.injectorPath);
    return EnvironmentCheck(
        QStringLiteral("Haulnet CLI 0.11.0"),
        exists(in.injectorPath) ? L("Teljesen beépítve") : L("A beépített CLI sérült"), ok);
}

} // namespace

QList<EnvironmentCheck> evaluate(const Inputs& inputs) {
    // The order must match the issues array in firstMissing; swapping two rows here alone would
    // report the wrong issue.
    return {wineCheck(inputs), bottleCheck(inputs), steamCheck(inputs), gameCheck(inputs),
            cliCheck(inputs)};
}

bool allOk(const QList<EnvironmentCheck>& checks) {
    // An empty list passes, since all_of is true for no elements.
    return std::all_of(checks.begin(), checks.end(),
                       [](const EnvironmentCheck& check) { return check.ok(); });
}

LaunchIssue firstMissing(const QList<EnvironmentCheck>& checks) {
    static constexpr std::array<LaunchIssue, 5> issues{LaunchIssue::crossover, LaunchIssue::bottle,
                                                       LaunchIssue::steam, LaunchIssue::game,
                                                       LaunchIssue::cli};
    // Bounded by both lengths, so a shorter list is fine. With rows ok, ok, failing, row is 2 and
    // the result is steam.
    for (qsizetype row = 0; row < checks.size() && row < qsizetype(issues.size()); ++row) {
        if (!checks[row].ok())
            return issues[size_t(row)];
    }
    return LaunchIssue::unexpected;
}

} // namespace hn::ReadinessChecks
