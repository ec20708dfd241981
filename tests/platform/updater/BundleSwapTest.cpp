#include "platform/update/BundleSwap.h"

#include "kit/TemporaryDirectory.h"
#include "support/UpdateFixture.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

using namespace hn::test;

// Which of the swap's steps fails: the move aside, the move into place, or the removal.
struct Faults {
    int failingRename = 0; // 1 or 2; 0: none
    bool removalFails = false;
};

BundleSwap::FileSystem failing(Faults faults) {
    auto real = BundleSwap::FileSystem::real();
    auto renames = std::make_shared<int>(0);
    return {[real, renames, faults](const QString& from, const QString& to) {
                if (++*renames == faults.failingRename)
                    return QStringLiteral("injected failure");
                return real.rename(from, to);
            },
            [real, faults](const QString& path) {
                return faults.removalFails ? false : real.removeAll(path);
            }};
}

TEST(BundleSwap, PutsTheNewBundleInPlaceOrLeavesTheRunningOneAsItWas) {
    struct Case {
        const char* name;
        Faults faults;
        bool installed;
        bool oldLeftBehind;
    };
    const Case cases[] = {
        {"no fault", {}, true, false},
        {"the running bundle cannot move aside", {.failingRename = 1}, false, false},
        {"the new bundle cannot take its place", {.failingRename = 2}, false, false},
        {"the old bundle cannot be removed", {.removalFails = true}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TemporaryDirectory home;
        const fs::path running = makeBundle(home.path() / "Apps/Launcher.app", {});
        const fs::path fresh =
            makeBundle(home.path() / "Apps/.update/Launcher.app", {.version = "200"});
        const std::string before = readFile(running / "Contents/Info.plist");
        BundleSwap swap(failing(c.faults));
        const auto install = [&] {
            return swap.install(QString::fromStdString(running.string()),
                                QString::fromStdString(fresh.string()));
        };
        if (!c.installed) {
            EXPECT_THROW(install(), BundleSwap::Error);
            EXPECT_EQ(readFile(running / "Contents/Info.plist"), before);
            EXPECT_TRUE(fs::exists(fresh));
            continue;
        }
        const QString leftBehind = install();
        EXPECT_EQ(readFile(running / "Contents/Info.plist"), infoPlist({.version = "200"}));
        EXPECT_EQ(leftBehind.isEmpty(), !c.oldLeftBehind);
        if (c.oldLeftBehind) {
            EXPECT_EQ(readFile(leftBehind.toStdString() + "/Contents/Info.plist"), before);
        }
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(home.path() / "Apps"))
            ++entries;
        EXPECT_EQ(entries, c.oldLeftBehind ? 3u : 2u); // the bundle, the update folder, the old
    }
}

} // namespace
} // namespace hn
