#include "AppUpdatesFixture.h"
#include "engine/model/LauncherModel.h"
#include "support/HomeModelSetup.h"

namespace hn::test {
namespace {

// The driver over the real launcher model, which it holds weakly.
class LauncherUpdateHostTest : public AppUpdatesTest {
protected:
    std::unique_ptr<LauncherModel> makeModel() {
        return std::make_unique<LauncherModel>(homeModelSetup(home, modelDefaults));
    }

    MemoryUserDefaults modelDefaults;
};

TEST_F(LauncherUpdateHostTest, TheModelIsBusyWhileABackupRunsAndItsEndIsHarmlessOnceTheModelWent) {
    auto model = makeModel();
    updates = std::make_unique<AppUpdates>(options());
    updates->attach(*model);
    QList<bool> flags;
    QObject::connect(model.get(), &LauncherModel::updateSessionActiveChanged,
                     [&] { flags << model->updateSessionActive(); });

    updates->saveBackup();
    EXPECT_TRUE(model->updateSessionActive());
    ASSERT_TRUE(backupFinished());
    EXPECT_FALSE(model->updateSessionActive());
    EXPECT_EQ(flags, (QList<bool>{true, false}));

    // The setup blocks checks and relaunches through the model.
    model->setSetupActive(true);
    EXPECT_TRUE(gate());
    EXPECT_FALSE(updates->mayRelaunch());
    model->setSetupActive(false);
    EXPECT_TRUE(updates->mayRelaunch());

    // A backup under way when the model goes ends without touching it.
    updates->saveBackup();
    model.reset();
    ASSERT_TRUE(backupFinished());
    EXPECT_FALSE(updates->mayRelaunch());
    EXPECT_TRUE(gate());
}

TEST_F(LauncherUpdateHostTest, ANewModelCanBeAttachedOnceTheFirstIsGone) {
    auto first = makeModel();
    updates = std::make_unique<AppUpdates>(options());
    updates->attach(*first);
    auto second = makeModel();
    updates->attach(*second);
    updates->saveBackup();
    EXPECT_TRUE(first->updateSessionActive());
    EXPECT_FALSE(second->updateSessionActive());
    ASSERT_TRUE(backupFinished());

    first.reset();
    updates->attach(*second);
    updates->saveBackup();
    EXPECT_TRUE(second->updateSessionActive());
    ASSERT_TRUE(backupFinished());
    EXPECT_EQ(factory.made.size(), 1u); // the updater was started once
}

} // namespace
} // namespace hn::test
