/*
 * Passes the update driver's questions and its session flag on to the launcher model through a
 * weak pointer. Once the model is destroyed the pointer reads null: the answers become false or an
 * empty string and the flag is dropped, so alive() is what tells a destroyed model from an idle
 * one.
 */
#include "services/updates/LauncherUpdateHost.h"

#include "engine/model/LauncherModel.h"

namespace hn {

LauncherUpdateHost::LauncherUpdateHost(LauncherModel& model) : m_model(&model) {}

bool LauncherUpdateHost::alive() const {
    return !m_model.isNull();
}

bool LauncherUpdateHost::isRunning() const {
    return m_model && m_model->isRunning();
}

bool LauncherUpdateHost::setupActive() const {
    return m_model && m_model->setupActive();
}

bool LauncherUpdateHost::hasPendingCompatibility() const {
    return m_model && m_model->pendingCompatibility().has_value();
}

QString LauncherUpdateHost::selectedBottlePath() const {
    return m_model ? m_model->selectedBottlePath() : QString();
}

QString LauncherUpdateHost::winePath() const {
    return m_model ? m_model->winePath() : QString();
}

void LauncherUpdateHost::setUpdateSessionActive(bool active) {
    if (m_model)
        m_model->setUpdateSessionActive(active);
}

} // namespace hn
