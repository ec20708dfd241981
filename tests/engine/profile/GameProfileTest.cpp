/*
 * Checks which paths and desktop sizes make a launch profile valid, which command-line arguments
 * it yields, and how a set of profiles is read from and written to user defaults. The store tests
 * run on an in-memory defaults object. A second GameProfiles built on the same object plays the
 * part of the next start, so whatever it returns must have come through the stored value.
 */
#include "engine/profile/GameProfile.h"

#include "engine/profile/GameProfiles.h"
#include "platform/core/MemoryUserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace hn {
namespace {

// Sets only the two paths and the size and leaves the other members at their defaults, so a
// refusal in the table below comes from one of these three values.
GameProfile withPaths(const QString& bottle, const QString& directory = QString(),
                      const QString& size = QStringLiteral("1920x1080")) {
    GameProfile profile;
    profile.bottle = bottle;
    profile.directory = directory;
    profile.desktopSize = size;
    return profile;
}

TEST(GameProfileValid, FollowsThePathAndSizeRules) {
    const QString twoByte = QString(QChar(0x00E9)); // two bytes in UTF-8
    // The path limit counts UTF-8 bytes, not characters. With the leading slash, 2047 two-byte
    // letters give 1 + 4094 = 4095 bytes and pass, while 2048 give 4097 and fail although that is
    // only 2049 characters.
    const struct {
        const char* name;
        GameProfile profile;
        bool valid;
    } cases[] = {
        {"defaults", GameProfile{}, true},
        {"root", withPaths("/"), true},
        {"exactly4096Bytes", withPaths("/" + QString(4095, 'a')), true},
        {"4097Bytes", withPaths("/" + QString(4096, 'a')), false},
        {"4095BytesOfTwoByteCharacters", withPaths("/" + twoByte.repeated(2047)), true},
        {"4097BytesOfTwoByteCharacters", withPaths("/" + twoByte.repeated(2048)), false},
        {"tab", withPaths("/a\tb"), false},
        {"lineBreak", withPaths(QString(), "/a\nb"), false},
        {"zeroWidthSpace", withPaths(QString::fromUtf16(u"/a\u200Bb")), false},
        {"c1Control", withPaths(QString::fromUtf16(u"/a\u0085b")), false},
        {"tilde", withPaths("~/bottles"), false},
        {"relativeDirectory", withPaths(QString(), "games/ets2"), false},
        {"otherSize", withPaths(QString(), QString(), "1024x768"), false},
        {"sizeWithTrailingSpace", withPaths(QString(), QString(), "1920x1080 "), false},
        {"everySize", withPaths("/b", "/d", "2560x1440"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.profile.valid(), c.valid) << c.name;
}

TEST(GameProfileArguments, CarrySizeAndGameOptions) {
    GameProfile profile;
    profile.desktopSize = QStringLiteral("2560x1440");
    // Both game options travel inside one list element, so the space between them does not split
    // them into two arguments.
    EXPECT_EQ(profile.arguments(),
              (QStringList{"--wine-desktop", "2560x1440", "--game-options=-nointro -64bit"}));
    profile.skipIntro = false;
    EXPECT_EQ(profile.arguments().last(), QStringLiteral("--game-options=-64bit"));
}

QByteArray storedProfiles(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TEST(GameProfilesLoad, KeepsOnlyValidProfilesOfKnownGamesAndDropsAllOnADecodeFailure) {
    // A default profile gives a complete record. Each variant below departs from it in one point,
    // which is then the reason for its result.
    const QJsonObject good = GameProfile{}.toJson();
    QJsonObject noHide = good;
    noHide.remove("hide");
    QJsonObject wrongType = good;
    wrongType["restore"] = "yes";
    const QJsonObject invalid = withPaths("relative").toJson();
    // A profile that decodes but breaks a rule, or sits under an unknown game, is dropped alone.
    // One with a missing member or a wrong type empties the whole result, so in oneLacksHide the
    // good neighbour goes too.
    const struct {
        const char* name;
        QVariant stored;
        QStringList games;
    } cases[] = {
        {"nothingStored", QVariant(), {}},
        {"unknownKeyDropped",
         storedProfiles({{"Euro Truck Simulator 2", good}, {"Farming Simulator", good}}),
         {"Euro Truck Simulator 2"}},
        {"invalidProfileDropped",
         storedProfiles({{"Euro Truck Simulator 2", invalid}, {"American Truck Simulator", good}}),
         {"American Truck Simulator"}},
        {"oneLacksHide",
         storedProfiles({{"Euro Truck Simulator 2", good}, {"American Truck Simulator", noHide}}),
         {}},
        {"wrongType", storedProfiles({{"Euro Truck Simulator 2", wrongType}}), {}},
        {"notJson", QByteArray("{"), {}},
        {"notData", QStringLiteral("text"), {}},
    };
    for (const auto& c : cases) {
        MemoryUserDefaults defaults;
        if (c.stored.isValid())
            defaults.setValue(GameProfiles::defaultsKey, c.stored);
        EXPECT_EQ(GameProfiles(defaults).values().keys(), c.games) << c.name;
    }
}

TEST(GameProfilesSave, StoresValidProfilesBesideTheOtherGame) {
    MemoryUserDefaults defaults;
    const GameProfile ets2 = withPaths("/bottles/a");
    GameProfiles(defaults).save(ets2, GameKind::ets2);

    // This object has to load the first game's profile from the store, because saving the second
    // one must write both back.
    GameProfiles profiles(defaults);
    const GameProfile ats = withPaths("/bottles/b", "/games/ats", "1280x720");
    profiles.save(ats, GameKind::ats);
    profiles.save(withPaths("/x", QString(), "800x600"), GameKind::ets2); // ignored

    const GameProfiles reloaded(defaults);
    // Still the first bottle: the refused 800x600 profile replaced nothing.
    EXPECT_EQ(reloaded.profile(GameKind::ets2), ets2);
    EXPECT_EQ(reloaded.profile(GameKind::ats), ats);
    EXPECT_EQ(profiles.values(), reloaded.values());
}

} // namespace
} // namespace hn
