#pragma once

#include "engine/bottle/EnvironmentCheck.h"
#include "engine/core/GameKind.h"
#include "engine/core/LaunchIssue.h"

#include <QList>
#include <QString>

namespace hn::ReadinessChecks {

// What the five checks look at. Paths that depend on an unchosen bottle or
// game folder are "" and fail.
struct Inputs {
    QString winePath;
    QString bottlePath;
    QString steamPath;
    GameKind game = GameKind::ets2;
    QString gameExecutablePath;
    QString cliPath;
    QString injectorPath;
};

// The five rows, always in this order (views pick badges by position):
// CrossOver Wine, the bottle, Windows Steam, the game, the built-in CLI.
QList<EnvironmentCheck> evaluate(const Inputs& inputs);

bool allOk(const QList<EnvironmentCheck>& checks);

// The issue of the first failing row (crossover, bottle, steam, game, cli),
// or unexpected when every row is ok.
LaunchIssue firstMissing(const QList<EnvironmentCheck>& checks);

} // namespace hn::ReadinessChecks
