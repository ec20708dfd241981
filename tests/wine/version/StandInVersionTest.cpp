// The version reader on an executable that a real resource compiler made: windres writes the
// version block of StandInGame.rc, whose product and file versions differ.
#include "engine/compat/GameVersion.h"
#include "wine/support/RealWineBottle.h"

#include <QFile>
#include <gtest/gtest.h>

namespace hn {
namespace {

TEST(StandInVersionTest, TheProductVersionOfAWindresMadeResourceIsRead) {
    const QString game = test::RealWine::program(QStringLiteral("eurotrucks2.exe"));
    if (!QFile::exists(game))
        GTEST_SKIP() << "needs Debian's package mingw-w64 to build " << game.toStdString();
    const auto version = GameVersion::read(game);
    ASSERT_TRUE(version);
    EXPECT_EQ(version->text(), QStringLiteral("1.50.3.7")); // the file version is 2.7.11.4
    EXPECT_EQ(version->matches(QStringLiteral("1.50")), true);
}

} // namespace
} // namespace hn
