#pragma once

#include "support/LaunchMachineTest.h"
#include "wine/support/RealWineBottle.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace hn::test {

// A launch machine whose Wine is Debian's real one and whose bottle is a real Wine prefix with
// the stand-in Steam and game in it. After each test nothing of the bottle runs any more and the
// probe has left no folder in the temporary folder; the temporary home goes with the fixture.
// On a machine without the packages, the test skips and says which are missing.
template <typename Machine = LaunchMachineTest> class RealWineTest : public Machine {
protected:
    void SetUp() override {
        if (const auto missing = RealWine::unavailable())
            GTEST_SKIP() << missing->toStdString();
        Machine::SetUp();
        this->paths.crossOverWine = RealWine::wine();
        this->paths.crossOverWineServer = RealWine::wineServer();
        realBottle = std::make_unique<RealWineBottle>(
            this->bottle, q(this->home.home()), q(this->home.documents()), q(this->home.temp()));
    }

    void TearDown() override {
        if (!realBottle)
            return;
        // Every probe has reaped its winedbg by the time it returns.
        EXPECT_TRUE(realBottle->settles(QStringLiteral("winedbg")))
            << realBottle->describe(realBottle->processes()).toStdString();
        const bool stopped = realBottle->stop();
        EXPECT_TRUE(stopped) << "still running:\n"
                             << realBottle->describe(realBottle->processes()).toStdString();
        EXPECT_EQ(QDir(q(this->home.temp()))
                      .entryList({QStringLiteral("Haulnet-process-probe-*")}, QDir::AllEntries),
                  QStringList());
        realBottle.reset();
        Machine::TearDown();
    }

    std::unique_ptr<RealWineBottle> realBottle;
};

} // namespace hn::test
