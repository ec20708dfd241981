/*
 * Presents the version result a launch is waiting on and passes the user's answer to the models.
 * Nothing is stored here: each getter asks the details model again, and signals from either model
 * are passed on as changed.
 */
#include "ui/viewmodels/games/CompatibilityPromptModel.h"

#include "engine/l10n/L.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/games/CompatibilityBadge.h"
#include "ui/viewmodels/games/GamesModel.h"

namespace hn {

CompatibilityPromptModel::CompatibilityPromptModel(ContentViewModel& window, GamesModel& details,
                                                   QObject* parent)
    : QObject(parent), m_window(window), m_shell(window.model()), m_details(details) {
    // Passed on without comparing values, so changed may come when nothing shown here differs.
    connect(&m_details, &GamesModel::changed, this, &CompatibilityPromptModel::changed);
    connect(&m_shell, &ShellModel::stateChanged, this, &CompatibilityPromptModel::changed);
}

bool CompatibilityPromptModel::hasResult() const {
    return m_details.pendingCompatibility().has_value();
}

QVariantMap CompatibilityPromptModel::badge() const {
    const auto pending = m_details.pendingCompatibility();
    return pending ? CompatibilityBadge::of(*pending).toMap() : QVariantMap();
}

// Without a pending result this gives the unknown-version text, so hasResult() is what tells
// whether there is something to ask.
QString CompatibilityPromptModel::help() const {
    const auto pending = m_details.pendingCompatibility();
    if (pending && pending->state == CompatibilityResult::State::mismatch)
        return L(QStringLiteral("compat.mismatch.help"));
    return L(QStringLiteral("compat.unknown.help"));
}

void CompatibilityPromptModel::cancel() {
    m_shell.cancelCompatibilityLaunch(true);
}

void CompatibilityPromptModel::openSteam() {
    m_shell.cancelCompatibilityLaunch(true);
    m_window.openSteam();
}

void CompatibilityPromptModel::launchAnyway() {
    m_details.confirmCompatibilityLaunch();
}

} // namespace hn
