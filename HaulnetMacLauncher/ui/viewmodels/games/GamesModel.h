#pragma once

#include "engine/bottle/EnvironmentCheck.h"
#include "engine/compat/CompatibilityResult.h"
#include "engine/core/GameKind.h"
#include "engine/core/LaunchIssue.h"
#include "engine/profile/GameProfile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace hn {

// What the games page, the compatibility prompt and the assistance card read
// and call of the launcher model beyond the window's ShellModel: the
// readiness rows, the version results, the launch issue and the folders that
// tell whether a game is installed. The real LauncherModel plugs in through
// LauncherGamesModel; tests script it.
//
// `changed` is sent whenever any of these values may have changed.
class GamesModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The five readiness rows in their fixed order.
    virtual QList<EnvironmentCheck> checks() const = 0;
    virtual std::optional<CompatibilityResult> compatibility() const = 0;
    virtual std::optional<CompatibilityResult> pendingCompatibility() const = 0;
    virtual std::optional<LaunchIssue> issue() const = 0;
    virtual std::optional<GameProfile> storedProfile(GameKind game) const = 0;
    virtual QString selectedBottlePath() const = 0;
    // Through the model's own setter: the choice is stored and the automatic
    // game folder follows it.
    virtual void setSelectedBottlePath(const QString& path) = 0;
    // The folder the user last chose as a bottle that is none (no cxbottle.conf); "" when
    // there is none, or a bottle was selected since.
    virtual QString refusedBottlePath() const = 0;
    // The bottles found, by path, in the model's order.
    virtual QStringList bottlePaths() const = 0;
    virtual QString gameDirectory() const = 0;
    // Where Windows Steam's program is expected in the selected bottle.
    virtual QString steamPath() const = 0;

    virtual void confirmCompatibilityLaunch() = 0;
    virtual void discoverBottles() = 0;

signals:
    void changed();
};

} // namespace hn
