#pragma once

#include "platform/core/Updater.h"
#include "platform/update/StandardUpdater.h"
#include "platform/update/UpdateUserDriver.h"

#include <memory>

namespace hn {

// The controller of the updater of this OS, with the user driver it shows its cycles through.
class StandardUpdaterController final : public UpdaterController {
public:
    StandardUpdaterController(UpdaterDelegate& delegate, std::unique_ptr<UpdateUserDriver> driver,
                              StandardUpdaterSetup setup = {})
        : m_driver(std::move(driver)), m_updater(delegate, *m_driver, std::move(setup)) {}

    void startUpdater() override { m_updater.start(); }
    void checkForUpdates() override { m_updater.checkForUpdates(); }
    Updater& updater() override { return m_updater; }

private:
    std::unique_ptr<UpdateUserDriver> m_driver;
    StandardUpdater m_updater;
};

} // namespace hn
