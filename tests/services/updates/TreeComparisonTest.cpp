/*
 * Checks that TreeComparison notices a copy that is no longer faithful and names the entry
 * concerned. Each case makes a fresh bundle, copies it with TreeCopy, confirms that the two trees
 * are equal, and then spoils the copy in a single way. The equal result has to come first, or a
 * later difference might not come from the spoiling.
 */
#include "services/updates/TreeComparison.h"

#include "BackupFixture.h"
#include "services/updates/FileTree.h"
#include "services/updates/TreeCopy.h"

#include <functional>
#include <gtest/gtest.h>

namespace hn {
namespace {

using test::BundleFixture;

// Each case spoils a faithful copy in one way that the check must see.
TEST(TreeComparisonTest, EveryKindOfDifferenceInTheCopyIsFound) {
    struct Case {
        const char* what;
        std::function<void(const BundleFixture&)> spoil;
        const char* named; // the path the difference names
    };
    // The two added files sort after and before their neighbours, so an extra entry is tried at
    // both ends of a folder's listing.
    const Case cases[] = {
        {"a byte changed, same size",
         [](const BundleFixture& c) {
             c.write("Contents/MacOS/HaulnetMacLauncher", QByteArray(69999, 'x') + 'y', 0755);
         },
         "Contents/MacOS/HaulnetMacLauncher"},
        {"a file cut short",
         [](const BundleFixture& c) {
             // Keeps 65536 of 70000 bytes, all of them equal to the original's, so only the
             // missing end gives the file away.
             c.write("Contents/MacOS/HaulnetMacLauncher", QByteArray(65536, 'x'), 0755);
         },
         "Contents/MacOS/HaulnetMacLauncher"},
        {"an empty file filled",
         [](const BundleFixture& c) { c.write("Contents/Resources/empty", "x"); },
         "Contents/Resources/empty"},
        {"a mode lost",
         [](const BundleFixture& c) {
             ::chmod(QFile::encodeName(c.file("Contents/MacOS/HaulnetMacLauncher")), 0644);
         },
         "Contents/MacOS/HaulnetMacLauncher"},
        {"a folder's mode lost",
         [](const BundleFixture& c) {
             ::chmod(QFile::encodeName(c.file("Contents/Frameworks/Sealed")), 0755);
         },
         "Contents/Frameworks/Sealed"},
        {"a link pointing elsewhere",
         [](const BundleFixture& c) {
             // With its final slash the new target still leads to the same folder, so the text of
             // the link has to be compared, not the place it reaches.
             QFile::remove(c.file("Contents/Resources/system"));
             c.link("/usr/lib/", "Contents/Resources/system");
         },
         "Contents/Resources/system"},
        {"a link replaced by the file it points to",
         [](const BundleFixture& c) {
             // Linux reports mode 0777 for a link, so the mode doesn't tell the two apart and the
             // kind of entry must be compared.
             QFile::remove(c.file("Contents/MacOS/lib"));
             c.write("Contents/MacOS/lib", "lib", 0777);
         },
         "Contents/MacOS/lib"},
        {"a file missing",
         [](const BundleFixture& c) { QFile::remove(c.file("Contents/Resources/private.key")); },
         "Contents/Resources/private.key"},
        {"a file added",
         [](const BundleFixture& c) { c.write("Contents/Resources/zz-extra", "x"); },
         "Contents/Resources/zz-extra"},
        {"a file added before the others",
         [](const BundleFixture& c) { c.write("Contents/Resources/a-extra", "x"); },
         "Contents/Resources/a-extra"},
    };
    for (const Case& c : cases) {
        const BundleFixture original;
        const BundleFixture copy(QStringLiteral("Copy.app"));
        // The copy fixture is replaced by a real copy of the original.
        ASSERT_TRUE(FileTree::remove(copy.stdPath()));
        TreeCopy::copy(original.stdPath(), copy.stdPath());
        // An ASSERT, since spoiling a copy that already differs would prove nothing.
        ASSERT_EQ(TreeComparison::firstDifference(original.stdPath(), copy.stdPath()), std::nullopt)
            << c.what;
        c.spoil(copy);
        const auto difference = TreeComparison::firstDifference(original.stdPath(), copy.stdPath());
        ASSERT_TRUE(difference) << c.what;
        // The path must be the one inside the copy, even for a file that exists only in the
        // original.
        EXPECT_NE(difference->find(copy.stdPath() + "/" + c.named), std::string::npos)
            << c.what << ": " << *difference;
    }
}

} // namespace
} // namespace hn
