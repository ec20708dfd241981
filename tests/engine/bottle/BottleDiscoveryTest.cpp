/*
 * Tests how bottles are found below a folder, ordered and chosen, and how paths inside a bottle
 * are built. The fixture lays out small trees of empty files in a fresh temporary folder, where a
 * cxbottle.conf makes a directory a bottle and a file at the Steam path gives it Steam. Results
 * are compared as paths relative to the Bottles folder, so one list checks both the content and
 * the order.
 */
#include "engine/bottle/BottleDiscovery.h"

#include "engine/bottle/BottleLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hn {
namespace {

class BottleDiscoveryTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    // Nothing creates this folder up front; it appears with the first touch or link. The test for
    // a missing folder relies on that.
    QString folder() const { return root.filePath("Bottles"); }
    QString at(const QString& relative) const { return folder() + "/" + relative; }

    void touch(const QString& relative) const {
        const QString path = at(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void bottle(const QString& relative, bool steam = false) const {
        touch(relative + "/cxbottle.conf");
        if (steam)
            touch(relative + "/" + BottleLayout::steamRelativePath);
    }
    // The first argument is what the link points to and is used as given; the second is where the
    // link is made, relative to the Bottles folder.
    void link(const QString& target, const QString& relative) const {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(at(relative)).path()));
        ASSERT_TRUE(QFile::link(target, at(relative)));
    }

    // Cuts off the folder and the slash after it, so <root>/Bottles/g1/Same becomes g1/Same. The
    // bottles must therefore lie below folder().
    QStringList paths(const QList<Bottle>& bottles) const {
        QStringList result;
        for (const Bottle& b : bottles)
            result.append(b.path().mid(folder().size() + 1));
        return result;
    }

    QTemporaryDir root;
};

TEST_F(BottleDiscoveryTest, FindsEveryBottleOnceSteamFirstThenByName) {
    bottle("zeta", true);
    bottle("Alpha");
    bottle("beta");
    bottle("Alpha/nested");   // a bottle inside a bottle is a bottle too
    bottle("group/two/deep"); // two levels below the folder
    bottle("g1/Same");
    bottle("g2/Same");                  // equal names keep the walk order
    bottle(".hidden");                  // hidden entries are skipped
    bottle("Tools.app/Contents/inner"); // so are package contents
    // Wine links dosdevices/z: to "/": a walk that followed it would meet
    // every bottle again (and loop). Links to bottles are not bottles.
    link("/", "zeta/dosdevices/z:");
    link(folder(), "zeta/dosdevices/loop");
    link(at("Alpha"), "linked");

    // After zeta, which has Steam, the order goes by the last path component and ignores case:
    // Alpha, beta, deep, nested, Same, Same. A case-sensitive sort would put Same before beta.
    EXPECT_EQ(paths(BottleDiscovery::find(folder())),
              (QStringList{"zeta", "Alpha", "beta", "group/two/deep", "Alpha/nested", "g1/Same",
                           "g2/Same"}));
}

// The bottles are created out of order, so the expected list cannot come from creation order. A
// parent comes before its children, and all of a is finished before b.
TEST_F(BottleDiscoveryTest, WalkOrderIsSortedAndDepthFirst) {
    bottle("b");
    bottle("a/y");
    bottle("a");
    bottle("a/x");
    EXPECT_EQ(paths(BottleDiscovery::walk(folder())), (QStringList{"a", "a/x", "a/y", "b"}));
}

TEST_F(BottleDiscoveryTest, AMissingFolderGivesNoBottles) {
    EXPECT_TRUE(BottleDiscovery::find(folder()).isEmpty());
    EXPECT_TRUE(BottleDiscovery::find(QString()).isEmpty());
}

TEST_F(BottleDiscoveryTest, ALinkedBottlesFolderIsStillRead) {
    bottle("Steam");
    // The .. leads out of the Bottles folder, so the link sits beside it as <root>/Moved. The
    // bottle is then expected under the linked path, not under the link's target.
    link(folder(), "../Moved");
    const QList<Bottle> found = BottleDiscovery::find(root.filePath("Moved"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().path(), root.filePath("Moved/Steam"));
}

TEST_F(BottleDiscoveryTest, SelectionPrefersTheSavedBottleThenSteam) {
    bottle("plain");
    bottle("steam", true);
    const QList<Bottle> bottles{Bottle(at("plain")), Bottle(at("steam"))};
    const QList<Bottle> withoutSteam{Bottle(at("plain")), Bottle(at("other"))};

    // A saved path wins if it is in the list, even over a bottle with Steam. Otherwise the Steam
    // bottle is taken although it comes second, then the first bottle, and an empty list gives an
    // empty path even when something was saved.
    struct Case {
        QList<Bottle> bottles;
        QString saved;
        QString expected;
    } cases[] = {
        {bottles, at("plain"), at("plain")},
        {bottles, "/chosen/by/hand", at("steam")},
        {bottles, "", at("steam")},
        {withoutSteam, "/gone", at("plain")},
        {{}, at("plain"), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BottleDiscovery::selection(c.bottles, c.saved), c.expected)
            << c.saved.toStdString();
}

TEST(Bottle, NameIsTheLastComponent) {
    EXPECT_EQ(Bottle("/x/Bottles/Steam").name(), "Steam");
    EXPECT_EQ(Bottle("/x/Bottles/Steam/").name(), "Steam");
    EXPECT_EQ(Bottle("/x/Bottles/Steam").id(), "/x/Bottles/Steam");
    // Equality compares the path as written, so a trailing slash makes a different bottle although
    // the name stays the same.
    EXPECT_NE(Bottle("/x/Steam"), Bottle("/x/Steam/"));
}

TEST(BottleLayout, PathsOfNoBottleStayEmpty) {
    EXPECT_EQ(BottleLayout::steamExecutable(""), "");
    EXPECT_EQ(BottleLayout::automaticGameDirectory("", GameKind::ats), "");
    EXPECT_EQ(BottleLayout::gameExecutable("", GameKind::ets2), "");
    EXPECT_EQ(BottleLayout::automaticGameDirectory("/b", GameKind::ats),
              "/b/drive_c/Program Files (x86)/Steam/steamapps/common/American Truck Simulator");
    // The trailing slash of the game folder must not be doubled in the result.
    EXPECT_EQ(BottleLayout::gameExecutable("/g/", GameKind::ets2),
              "/g/bin/win_x64/eurotrucks2.exe");
}

} // namespace
} // namespace hn
