#pragma once

#include "ui/viewmodels/ShellModel.h"

#include <QString>
#include <array>
#include <optional>
#include <utility>

namespace hn::ModelActions {

// Every model action with the name the views call it by (the model's
// operation name).
const std::array<std::pair<ModelAction, const char*>, 8>& all();
std::optional<ModelAction> fromName(const QString& name);
QString name(ModelAction action);

} // namespace hn::ModelActions
