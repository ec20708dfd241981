#pragma once

#include "BackupFixture.h"
#include "kit/TemporaryHome.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/fakes/FakeUpdater.h"
#include "services/updates/AppUpdates.h"
#include "services/updates/FileTree.h"
#include "services/updates/UpdateConfiguration.h"
#include "support/QtEventLoop.h"
#include "ui/fixtures/updates/ScriptedUpdateHost.h"

#include <QDir>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <memory>

namespace hn::test {

using EngineState = ScriptedEngineState;

inline QVariantMap configuredInfo() {
    return {
        {UpdateConfiguration::feedUrlKey, QStringLiteral("https://127.0.0.1/appcast.xml")},
        {UpdateConfiguration::publicKeyKey, QString::fromLatin1(QByteArray(32, 'k').toBase64())}};
}

inline QString q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// A driver over a scripted engine, a fake updater, a small bundle, a
// temporary home (for the fake wine and the probe's temporary folder) and a
// backups folder of its own.
class AppUpdatesTest : public testing::Test {
protected:
    static void SetUpTestSuite() { coreApplication(); }

    ~AppUpdatesTest() override {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        updates.reset();
        FileTree::remove(QFile::encodeName(backupRoot()).toStdString());
    }

    QString backupRoot() const { return q(home.root() / "Backups"); }
    int backupCount() const {
        return int(QDir(backupRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
    }

    AppUpdates::Options options(bool configured = true) {
        AppUpdates::Options o;
        o.info = configured ? configuredInfo() : QVariantMap();
        o.bundle = Bundle(bundle.path());
        o.backupRoot = backupRoot();
        o.defaults = &defaults;
        o.controllers = factory.function();
        o.environment = QProcessEnvironment();
        o.environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        o.environment.insert(QStringLiteral("WINEMSYNC"), QStringLiteral("1"));
        o.environment.insert(QStringLiteral("CX_GRAPHICS_BACKEND"), QStringLiteral("d3dmetal"));
        o.temporaryFolder = q(home.temp());
        o.desktop.revealFile = [this](const QString& path) { revealed << path; };
        o.desktop.openFolder = [this](const QString& path) { opened << path; };
        return o;
    }

    // Makes the driver and attaches the scripted engine. The writes of the
    // updater's first session state (false) are forgotten, so a test sees
    // only its own.
    AppUpdates& attached(AppUpdates::Options o) {
        updates = std::make_unique<AppUpdates>(std::move(o));
        updates->attach(std::make_unique<ScriptedUpdateHost>(engine));
        engine->sessionWrites.clear();
        return *updates;
    }
    AppUpdates& attached() { return attached(options()); }

    FakeUpdaterController& controller() { return *factory.last(); }
    // Asks the gate as the updater does, and waits in the event loop for its answer.
    std::optional<UpdaterError> gate() { return FakeUpdaterController::askGate(*updates); }
    FakeUpdater& updater() { return controller().fake; }

    bool backupFinished() {
        return spinUntil([this] { return updates->message().has_value() && !updates->busy(); });
    }

    std::string phaseKey() const { return updates->phase().key().toStdString(); }

    testkit::TemporaryHome home;
    BundleFixture bundle;
    MemoryUserDefaults defaults;
    FakeUpdaterFactory factory;
    std::shared_ptr<EngineState> engine = std::make_shared<EngineState>();
    QStringList revealed;
    QStringList opened;
    std::unique_ptr<AppUpdates> updates;
};

} // namespace hn::test
