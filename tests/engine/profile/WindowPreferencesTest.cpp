/*
 * Checks that the window preferences are read from user defaults without writing to them, and that
 * an assignment is stored and announced even when the value stays the same. A store that counts
 * its writes makes both visible.
 */
#include "engine/profile/WindowPreferences.h"

#include "platform/core/MemoryUserDefaults.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

// Counts each setValue() call before passing it on, so writing a value that is already there
// counts as well.
class CountingDefaults : public MemoryUserDefaults {
public:
    using MemoryUserDefaults::MemoryUserDefaults;
    void setValue(const QString& key, const QVariant& value) override {
        ++writes;
        MemoryUserDefaults::setValue(key, value);
    }
    int writes = 0;
};

TEST(WindowPreferences, ReadsDefaultsWithoutWriting) {
    // Without a usable stored value, hiding falls back to false and restoring to true. The text
    // "no" is not converted to a bool, so restoring stays true.
    const struct {
        const char* name;
        QVariantMap stored;
        bool hide;
        bool restore;
    } cases[] = {
        {"emptyStore", {}, false, true},
        {"stored", {{"hideOnGameLaunch", true}, {"restoreAfterGameExit", false}}, true, false},
        {"restoreAsText", {{"restoreAfterGameExit", QStringLiteral("no")}}, false, true},
    };
    for (const auto& c : cases) {
        CountingDefaults defaults(c.stored);
        const WindowPreferences preferences(defaults);
        EXPECT_EQ(preferences.hideOnLaunch(), c.hide) << c.name;
        EXPECT_EQ(preferences.restoreOnExit(), c.restore) << c.name;
        EXPECT_EQ(defaults.writes, 0) << c.name;
    }
}

TEST(WindowPreferences, EveryAssignmentPublishesAndStores) {
    CountingDefaults defaults;
    WindowPreferences preferences(defaults);
    int published = 0;
    QObject::connect(&preferences, &WindowPreferences::hideOnLaunchChanged,
                     [&published] { ++published; });

    preferences.setHideOnLaunch(false); // same value: still written
    EXPECT_EQ(defaults.writes, 1);
    // The store began empty and reading does not write, so this false can only come from the
    // assignment above.
    EXPECT_EQ(defaults.value("hideOnGameLaunch"), QVariant(false));
    EXPECT_EQ(published, 1);

    preferences.setRestoreOnExit(false);
    EXPECT_EQ(defaults.value("restoreAfterGameExit"), QVariant(false));
    // A new object reads false where the fallback would be true, which proves that the stored
    // value was used.
    EXPECT_FALSE(WindowPreferences(defaults).restoreOnExit());
}

} // namespace
} // namespace hn
