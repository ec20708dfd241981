#pragma once

#include "services/updates/UpdateHost.h"

#include <QPointer>

namespace hn {

class LauncherModel;

// The launcher model as the update driver sees it, held weakly.
class LauncherUpdateHost final : public UpdateHost {
public:
    explicit LauncherUpdateHost(LauncherModel& model);

    bool alive() const override;
    bool isRunning() const override;
    bool setupActive() const override;
    bool hasPendingCompatibility() const override;
    QString selectedBottlePath() const override;
    QString winePath() const override;
    void setUpdateSessionActive(bool active) override;

private:
    QPointer<LauncherModel> m_model;
};

} // namespace hn
