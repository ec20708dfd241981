#pragma once

#include "engine/model/LauncherModel.h"
#include "kit/TemporaryHome.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/core/UserDefaults.h"
#include "platform/fakes/FakeMicrophoneAccess.h"
#include "support/QtEventLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace hn::test {

inline QString q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Writes `content` to `path`, making the folders on the way.
inline void writeFile(const QString& path, const QByteArray& content = {}) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// A machine of its own for every launch test: a temporary home whose CrossOver
// programs (wine, wineserver) and sleep are fakes, platform paths pointing into
// it, and an in-memory user-defaults store, all given to the model. The standard
// store, where the console texts find the saved language, is an empty one of its
// own while the test runs. The bottle's path is set, its files are the test's
// business.
class LaunchMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        coreApplication();
        UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>());
        bottle = q(home.home() / ".cxoffice" / "Steam");
        paths.home = q(home.home());
        paths.applicationSupport = q(home.dataHome());
        paths.documents = q(home.documents());
        paths.temporary = q(home.temp());
        paths.crossOverWine = q(wine.path());
        paths.crossOverWineServer = q(wineServer.path());
        paths.bottlesFolder = q(home.home() / ".cxoffice");
    }

    void TearDown() override { UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>()); }

    // A model over this machine that runs haulnet-cli from `cliDirectory` and hands the
    // launch script the home's environment only.
    LauncherModelSetup machineSetup(const QString& cliDirectory) {
        LauncherModelSetup setup;
        setup.paths = paths;
        setup.defaults = defaults.get();
        setup.bundle = Bundle(q(home.root() / "none.app"));
        setup.cliDirectory = cliDirectory;
        setup.microphone = &microphone;
        setup.environment = QProcessEnvironment();
        for (const auto& [key, value] : home.fullEnvironment())
            setup.environment.insert(QString::fromStdString(key), QString::fromStdString(value));
        return setup;
    }

    testkit::TemporaryHome home;
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    FakeMicrophoneAccess microphone{MicrophoneAuthorization::authorized};
    testkit::FakeProgram wine = home.fakeProgram("wine");
    testkit::FakeProgram wineServer =
        home.fakeProgram("wineserver", testkit::FakeScript::exitingWith(0));
    // The script's "sleep 8" before a restarted bottle is started again.
    testkit::FakeProgram sleeper = home.fakeProgram("sleep", testkit::FakeScript::exitingWith(0));
    PlatformPaths paths;
    QString bottle;
};

} // namespace hn::test
