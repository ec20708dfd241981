/*
 * Checks that installing an update either puts the new bundle in the running one's place or leaves
 * both as they were. BundleSwap does its work through a FileSystem of replaceable operations;
 * watched() wraps the real ones so that a chosen step fails and the order of steps is recorded.
 * The main test runs a table of such faults on bundles in a temporary folder and compares the
 * files, the returned path and the journal. The other tests use the real operations and the search
 * for leftovers.
 */
#include "platform/update/BundleSwap.h"

#include "kit/TemporaryDirectory.h"
#include "support/UpdateFixture.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <memory>

namespace hn {
namespace {

using namespace hn::test;
using Result = BundleSwap::Exchange::Result;

// What the system offers and which of the swap's steps fails.
struct Faults {
    // When set, this answer is given without touching the disk. It bypasses the real exchange
    // altogether, while systemError below goes through it and so tests how an errno is understood.
    std::optional<Result> exchange =
        std::nullopt;      // what the exchange comes to instead of the real one
    int failingRename = 0; // 1 or 2; 0: none
    bool syncFails = false;
    bool removalFails = false;
    // The error the system's own exchange answers with; 0: the real exchange.
    int systemError = 0;
};

// The real file system with `faults`, writing each step it is asked for into `journal`.
BundleSwap::FileSystem watched(Faults faults, std::shared_ptr<QStringList> journal) {
    // Only the system call is replaced here, so the code that turns errno into a result still
    // runs: EINVAL must lead to the two renames, EIO to a failed install.
    auto real = faults.systemError == 0
                    ? BundleSwap::FileSystem::real()
                    : BundleSwap::FileSystem::real([=](const char*, const char*) {
                          errno = faults.systemError;
                          return -1;
                      });
    // The count is shared, so copies of the operation go on counting together. A plain int
    // captured by value could not be changed in the lambda.
    auto renames = std::make_shared<int>(0);
    // The operations are given by position. The two sync steps take and return the same types, so
    // swapping them would still compile.
    return {[=](const QString& from, const QString& to) {
                *journal << QStringLiteral("rename");
                // The count rises before it is compared, so 0 matches no call. With failingRename
                // at 2, the third rename goes through, and that is the one that puts the running
                // bundle back.
                if (++*renames == faults.failingRename)
                    return QStringLiteral("injected failure");
                // An empty text means success; any other is the reason for the failure.
                return real.rename(from, to);
            },
            [=](const QString& first, const QString& second) {
                *journal << QStringLiteral("exchange");
                if (faults.exchange)
                    return BundleSwap::Exchange{*faults.exchange, QStringLiteral("injected")};
                return real.exchange(first, second);
            },
            [=](const QString& path) {
                *journal << QStringLiteral("sync tree");
                return faults.syncFails ? QStringLiteral("injected failure") : real.syncTree(path);
            },
            [=](const QString& folder) {
                *journal << QStringLiteral("sync folder");
                return real.syncFolder(folder);
            },
            [=](const QString& path) {
                *journal << QStringLiteral("remove");
                return faults.removalFails ? false : real.removeAll(path);
            }};
}

TEST(BundleSwap, PutsTheNewBundleInPlaceOrLeavesTheRunningOneAsItWas) {
    // The new tree is synced before any name changes, and the old bundle is removed only after
    // both folder syncs.
    const QStringList exchanged = {"sync tree", "exchange", "sync folder", "sync folder", "remove"};
    // The exchange is tried first and stays in the journal even when it is unsupported. Then one
    // rename moves the running bundle aside and the next brings the new one in.
    const QStringList renamed = {"sync tree",   "exchange",    "rename", "rename",
                                 "sync folder", "sync folder", "remove"};
    struct Case {
        const char* name;
        Faults faults;
        bool installed;
        bool oldLeftBehind;
        QStringList steps;
    };
    const Case cases[] = {
        {"one exchange", {}, true, false, exchanged},
        {"two renames without an exchange",
         {.exchange = Result::unsupported},
         true,
         false,
         renamed},
        {"a file system without the exchange", {.systemError = EINVAL}, true, false, renamed},
        {"the system's exchange fails",
         {.systemError = EIO},
         false,
         false,
         {"sync tree", "exchange"}},
        {"the new tree cannot be synced", {.syncFails = true}, false, false, {"sync tree"}},
        {"the exchange fails",
         {.exchange = Result::failed},
         false,
         false,
         {"sync tree", "exchange"}},
        {"the running bundle cannot move aside",
         {.exchange = Result::unsupported, .failingRename = 1},
         false,
         false,
         {"sync tree", "exchange", "rename"}},
        {"the new bundle cannot take its place",
         {.exchange = Result::unsupported, .failingRename = 2},
         false,
         false,
         {"sync tree", "exchange", "rename", "rename", "rename"}},
        {"the old bundle cannot be removed after the exchange",
         {.removalFails = true},
         true,
         true,
         exchanged},
        {"the old bundle cannot be removed after the renames",
         {.exchange = Result::unsupported, .removalFails = true},
         true,
         true,
         renamed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TemporaryDirectory home;
        const fs::path running = makeBundle(home.path() / "Apps/Launcher.app", {});
        // Both bundles lie under one temporary folder, as a rename can't cross file systems.
        const fs::path fresh =
            makeBundle(home.path() / "Apps/.update/Launcher.app", {.version = "200"});
        // Read before the install, because afterwards the same path may hold the new bundle.
        const std::string before = readFile(running / "Contents/Info.plist");
        auto journal = std::make_shared<QStringList>();
        BundleSwap swap(watched(c.faults, journal));
        const auto install = [&] {
            return swap.install(QString::fromStdString(running.string()),
                                QString::fromStdString(fresh.string()));
        };
        if (!c.installed) {
            EXPECT_THROW(install(), BundleSwap::Error);
            EXPECT_EQ(readFile(running / "Contents/Info.plist"), before);
            // The new bundle must also still be where it was.
            EXPECT_EQ(readFile(fresh / "Contents/Info.plist"), infoPlist({.version = "200"}));
        } else {
            const QString leftBehind = install();
            EXPECT_EQ(readFile(running / "Contents/Info.plist"), infoPlist({.version = "200"}));
            // install() returns the path of an old bundle it could not remove, or an empty text
            // when nothing is left.
            EXPECT_EQ(leftBehind.isEmpty(), !c.oldLeftBehind);
            if (c.oldLeftBehind) {
                EXPECT_EQ(readFile(leftBehind.toStdString() + "/Contents/Info.plist"), before);
            }
            // An exchange leaves the old bundle in the update folder, two renames beside.
            const bool aside = c.oldLeftBehind && c.faults.exchange == Result::unsupported;
            std::size_t entries = 0;
            for ([[maybe_unused]] const auto& entry : fs::directory_iterator(home.path() / "Apps"))
                ++entries;
            EXPECT_EQ(entries, aside ? 3u : 2u); // the bundle, the update folder, the old
        }
        EXPECT_EQ(journal->join(", ").toStdString(), c.steps.join(", ").toStdString());
    }
}

// The real operations on a bundle with a link and a read-only folder: the tree syncs, and the
// exchange trades the two names, or says this file system has none.
TEST(BundleSwap, TheRealFileSystemSyncsATreeAndExchangesTwoNames) {
    testkit::TemporaryDirectory home;
    const fs::path first = makeBundle(home.path() / "first.app", {});
    const fs::path second = makeBundle(home.path() / "second.app", {.version = "200"});
    // The link leads back to the Contents folder it lies in, so a sync that followed links would
    // go round in circles.
    fs::create_directory_symlink("../Contents", second / "Contents/Back");
    fs::permissions(second / "Contents/Resources", fs::perms::owner_read | fs::perms::owner_exec);
    const auto real = BundleSwap::FileSystem::real();
    EXPECT_EQ(real.syncTree(QString::fromStdString(second.string())).toStdString(), "");
    // An empty and a null QString compare equal, so this asks for an actual reason when the tree
    // does not exist.
    EXPECT_NE(real.syncTree(QString::fromStdString((home.path() / "none").string())), QString());
    EXPECT_EQ(real.syncFolder(QString::fromStdString(home.path().string())).toStdString(), "");
    const BundleSwap::Exchange exchange = real.exchange(QString::fromStdString(first.string()),
                                                        QString::fromStdString(second.string()));
    // The read-only folder is now under either name, depending on the exchange. Both are made
    // writable before the test can skip or stop, since the temporary folder can't be emptied
    // otherwise.
    fs::permissions(first / "Contents/Resources", fs::perms::owner_all);
    fs::permissions(second / "Contents/Resources", fs::perms::owner_all);
    if (exchange.result == Result::unsupported)
        GTEST_SKIP() << "this file system swaps no names in one step";
    ASSERT_EQ(exchange.result, Result::done) << exchange.reason.toStdString();
    EXPECT_EQ(readFile(first / "Contents/Info.plist"), infoPlist({.version = "200"}));
    EXPECT_EQ(readFile(second / "Contents/Info.plist"), infoPlist({}));
}

// Old bundles and update folders of earlier runs are found beside the bundle; nothing else is.
TEST(BundleSwap, FindsWhatEarlierUpdatesLeftBesideTheBundle) {
    testkit::TemporaryDirectory home;
    const fs::path apps = home.path() / "Apps";
    makeBundle(apps / "Launcher.app", {});
    enum class Kind { folder, file, link };
    using enum Kind;
    // Each entry that is not a leftover misses one condition: text after the prefix, being a real
    // folder, this bundle's name, or the leading dot.
    const struct {
        const char* name;
        Kind kind;
        bool leftover;
    } entries[] = {
        {".Launcher.app.update-a1B2c3", folder, true},
        {".Launcher.app.old-0c1e6a3e-5b7a-4c43-9d3f-0a8e8f2f1b11", folder, true},
        {".Launcher.app.update-", folder, false},
        {".Launcher.app.update-file", file, false},
        {".Launcher.app.old-link", link, false},
        {".Other.app.update-a1B2c3", folder, false},
        {"Launcher.app.update-a1B2c3", folder, false},
    };
    QStringList expected;
    for (const auto& entry : entries) {
        const fs::path path = apps / entry.name;
        if (entry.kind == folder)
            writeFile(path / "update.archive", "x");
        else if (entry.kind == file)
            writeFile(path, "x");
        else
            fs::create_directory_symlink(apps / ".Launcher.app.update-a1B2c3", path);
        if (entry.leftover)
            expected << QString::fromStdString(path.string());
    }
    // Both lists are sorted because a folder lists its entries in no fixed order.
    expected.sort();
    QStringList found =
        BundleSwap::leftovers(QString::fromStdString((apps / "Launcher.app").string()));
    found.sort();
    EXPECT_EQ(found.join('\n').toStdString(), expected.join('\n').toStdString());
}

} // namespace
} // namespace hn
