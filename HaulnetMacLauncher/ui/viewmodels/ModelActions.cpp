/*
 * Translates between model actions and their text names, both ways, by a linear search of one
 * table. An action added to the enum needs a row here and a larger array size, or neither
 * direction finds it.
 */
#include "ui/viewmodels/ModelActions.h"

namespace hn::ModelActions {

const std::array<std::pair<ModelAction, const char*>, 8>& all() {
    static const std::array<std::pair<ModelAction, const char*>, 8> actions = {{
        {ModelAction::openSteam, "openSteam"},
        {ModelAction::openDataFolder, "openDataFolder"},
        {ModelAction::chooseBottle, "chooseBottle"},
        {ModelAction::chooseGameDirectory, "chooseGameDirectory"},
        {ModelAction::resetGameDirectory, "resetGameDirectory"},
        {ModelAction::stopBottle, "stopBottle"},
        {ModelAction::copyLog, "copyLog"},
        {ModelAction::clearLog, "clearLog"},
    }};
    return actions;
}

std::optional<ModelAction> fromName(const QString& name) {
    for (const auto& [action, actionName] : all()) {
        // The match is exact and case-sensitive: "copylog" finds nothing.
        if (name == QLatin1String(actionName))
            return action;
    }
    return std::nullopt;
}

QString name(ModelAction action) {
    for (const auto& [known, actionName] : all()) {
        if (known == action)
            return QString::fromLatin1(actionName);
    }
    // An action without a row gives an empty name.
    return {};
}

} // namespace hn::ModelActions
