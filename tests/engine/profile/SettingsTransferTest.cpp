/*
 * Checks how a settings record is decoded from JSON, what it is refused for, and which of its
 * paths are reported missing on this machine. The decode tests start from one valid record, change
 * a single thing and compare the kind of error, so each table row pins one rule. Further tests
 * cover the size bound and the round trip through toJson(). The path tests build real files in a
 * temporary folder and expect the missing entries as readable lines in a fixed order.
 */
#include "engine/profile/SettingsTransfer.h"

#include "engine/l10n/L.h"
#include "platform/core/MemoryUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace hn {
namespace {

const QString ets2 = QStringLiteral("Euro Truck Simulator 2");
const QString ats = QStringLiteral("American Truck Simulator");

QJsonObject profileJson(const QString& bottle = QString(), const QString& directory = QString()) {
    GameProfile profile;
    profile.bottle = bottle;
    profile.directory = directory;
    return profile.toJson();
}

// The accepted baseline: both games have a profile, the chosen game is one of them, and the
// favorites are positive and distinct. A case that edits it should break one rule only, or the
// error kind it expects may come from another.
QJsonObject validRecord() {
    return QJsonObject{{"schema", 1},
                       {"language", "de"},
                       {"game", ats},
                       {"profiles", QJsonObject{{ets2, profileJson("/b")}, {ats, profileJson()}}},
                       {"favorites", QJsonArray{3, 7}}};
}

QByteArray bytes(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Turns the outcome of decode() into a value that a table can compare: nullopt when the record was
// accepted, otherwise the kind carried by the exception. Any other exception type passes through
// and fails the test.
std::optional<SettingsTransferErrorKind> refusal(const QByteArray& data) {
    try {
        SettingsTransfer::decode(data);
        return std::nullopt;
    } catch (const SettingsTransferError& error) {
        return error.kind();
    }
}

using Edit = std::function<void(QJsonObject&)>;

// toObject() returns a copy, so changing the inner profile does not touch the record. Each level
// is therefore written back in turn, the profile into the profiles and those into the record.
void setProfileMember(QJsonObject& record, const QString& game, const char* key,
                      const QJsonValue& value) {
    QJsonObject profiles = record["profiles"].toObject();
    QJsonObject profile = profiles[game].toObject();
    profile[QLatin1String(key)] = value;
    profiles[game] = profile;
    record["profiles"] = profiles;
}

// Counts upwards from first, so ids(101) holds 1 to 101, all positive and distinct. Only the
// length can then be the cause of a refusal.
QJsonArray ids(int count, int first = 1) {
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(first + i);
    return list;
}

TEST(SettingsTransferDecode, AcceptsWhatTheRulesAllowAndRefusesTheRest) {
    using K = SettingsTransferErrorKind;
    // The two kinds split on form and content. A missing key, a null, a wrong JSON type or a
    // number that is no 64-bit integer, such as 1.5 or 1e30, is malformed. A value of the right
    // type that breaks a rule, such as schema 2 or a repeated favorite, is corrupt. 1.0 counts as
    // the integer 1, and unknown keys are ignored.
    const struct {
        const char* name;
        Edit edit;
        std::optional<K> refused;
    } cases[] = {
        {"valid", [](QJsonObject&) {}, std::nullopt},
        {"unknownKeysAnywhere",
         [](QJsonObject& r) {
             r["extra"] = true;
             setProfileMember(r, ets2, "future", 1);
         },
         std::nullopt},
        {"integralFloatSchema", [](QJsonObject& r) { r["schema"] = 1.0; }, std::nullopt},
        {"hundredFavorites", [](QJsonObject& r) { r["favorites"] = ids(100); }, std::nullopt},
        {"noFavorites", [](QJsonObject& r) { r["favorites"] = QJsonArray(); }, std::nullopt},
        {"schema2", [](QJsonObject& r) { r["schema"] = 2; }, K::corrupt},
        {"languageFr", [](QJsonObject& r) { r["language"] = "fr"; }, K::corrupt},
        {"gameLowerCase", [](QJsonObject& r) { r["game"] = ats.toLower(); }, K::corrupt},
        {"oneProfile",
         [](QJsonObject& r) { r["profiles"] = QJsonObject{{ets2, profileJson()}}; }, K::corrupt},
        {"thirdProfile",
         [](QJsonObject& r) {
             QJsonObject p = r["profiles"].toObject();
             // Both known games stay in place, so the extra entry alone causes the refusal: the
             // profiles must be exactly the two games.
             p["Truck Game 3"] = profileJson();
             r["profiles"] = p;
         },
         K::corrupt},
        {"relativeBottle", [](QJsonObject& r) { setProfileMember(r, ets2, "bottle", "b"); },
         K::corrupt},
        {"unknownSize",
         [](QJsonObject& r) { setProfileMember(r, ats, "desktopSize", "1366x768"); }, K::corrupt},
        {"lineBreakInFolder",
         [](QJsonObject& r) { setProfileMember(r, ats, "directory", "/games\n/ats"); },
         K::corrupt},
        {"101Favorites", [](QJsonObject& r) { r["favorites"] = ids(101); }, K::corrupt},
        {"favoriteZero", [](QJsonObject& r) { r["favorites"] = QJsonArray{0}; }, K::corrupt},
        {"favoriteNegative", [](QJsonObject& r) { r["favorites"] = QJsonArray{-4}; }, K::corrupt},
        {"favoriteTwice", [](QJsonObject& r) { r["favorites"] = QJsonArray{5, 5}; }, K::corrupt},
        {"missingKey", [](QJsonObject& r) { r.remove("favorites"); }, K::malformed},
        {"nullLanguage", [](QJsonObject& r) { r["language"] = QJsonValue::Null; }, K::malformed},
        {"stringSchema", [](QJsonObject& r) { r["schema"] = "1"; }, K::malformed},
        {"fractionalFavorite", [](QJsonObject& r) { r["favorites"] = QJsonArray{1.5}; },
         K::malformed},
        {"hugeFavorite", [](QJsonObject& r) { r["favorites"] = QJsonArray{1e30}; }, K::malformed},
        {"profileMemberMissing",
         [](QJsonObject& r) {
             QJsonObject p = r["profiles"].toObject();
             QJsonObject profile = p[ats].toObject();
             profile.remove("hide");
             p[ats] = profile;
             r["profiles"] = p;
         },
         K::malformed},
        {"profileBoolAsNumber", [](QJsonObject& r) { setProfileMember(r, ats, "restore", 1); },
         K::malformed},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so that an edit does not carry over into the next one.
        QJsonObject record = validRecord();
        c.edit(record);
        EXPECT_EQ(refusal(bytes(record)), c.refused) << c.name;
    }
}

TEST(SettingsTransferDecode, RefusesWhatIsNotAnObject) {
    // The array and the null are well-formed JSON, yet they are refused with the same kind as
    // broken text because the top level has to be an object.
    for (const char* text : {"", "not json", "[1,2]", "{\"schema\": 1", "null"})
        EXPECT_EQ(refusal(text), SettingsTransferErrorKind::malformed) << text;
}

TEST(SettingsTransferDecode, TheSizeBoundIs64000Bytes) {
    QByteArray data = bytes(validRecord());
    // Spaces after the closing brace are legal JSON, so the padding changes the length and nothing
    // else. The record is first filled to exactly the maximum, which is still accepted, and one
    // more space tips it over.
    data.append(QByteArray(SettingsTransfer::maximumBytes - data.size(), ' '));
    EXPECT_EQ(refusal(data), std::nullopt);
    data.append(' ');
    EXPECT_EQ(refusal(data), SettingsTransferErrorKind::tooLarge);
}

TEST(SettingsTransferDecode, WhatItWritesReadsBackTheSame) {
    const SettingsTransfer record = SettingsTransfer::decode(bytes(validRecord()));
    EXPECT_EQ(record.language, "de");
    EXPECT_EQ(record.game, ats);
    EXPECT_EQ(record.favorites, (QList<qint64>{3, 7}));
    EXPECT_EQ(record.profiles.value(ets2).bottle, "/b");
    EXPECT_EQ(SettingsTransfer::decode(bytes(record.toJson())), record);
    // Ids beyond what a double holds exactly keep every digit.
    SettingsTransfer large = record;
    // This is 2^53 + 1, the first whole number a double cannot hold. Passing through a double
    // would bring it back as 9007199254740992, so the ids have to stay integers both when written
    // and when read.
    large.favorites = {9007199254740993};
    EXPECT_EQ(SettingsTransfer::decode(bytes(large.toJson())).favorites, large.favorites);
}

// Gives each test its own temporary folder and puts an empty in-memory store in place as the
// process-wide defaults, so that neither real settings nor an earlier test can influence the
// result.
class SettingsTransferMissingPaths : public testing::Test {
protected:
    void SetUp() override {
        UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>());
        // A fatal failure here keeps the test body from running, which would otherwise build its
        // paths on a folder that does not exist.
        ASSERT_TRUE(root.isValid());
    }
    // Installs another empty store, so values written during a test do not reach the tests that
    // run after it.
    void TearDown() override { UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>()); }

    // Creates the parent folders first, since opening a file for writing does not create them. The
    // temporary QFile closes at the end of its statement and leaves an empty file, which is enough
    // because the test depends on the files being there, not on their content.
    QString make(const QString& relative) const {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile(path).open(QIODevice::WriteOnly);
        return path;
    }
    // The first profile belongs to Euro Truck Simulator 2 and the second to American Truck
    // Simulator, and the expected lines below follow that order.
    SettingsTransfer record(const GameProfile& first, const GameProfile& second) const {
        return SettingsTransfer{1, "en", ets2, {{ets2, first}, {ats, second}}, {}};
    }
    static GameProfile at(const QString& bottle, const QString& directory) {
        GameProfile profile;
        profile.bottle = bottle;
        profile.directory = directory;
        return profile;
    }

    // Deletes the whole tree when the fixture is destroyed, so the tests need no cleanup of their
    // own.
    QTemporaryDir root;
};

TEST_F(SettingsTransferMissingPaths, ListsEachMissingBottleAndGameFolderInOrder) {
    // A bottle counts as present through its cxbottle.conf, and a game folder through that game's
    // own program under bin/win_x64.
    make("good/cxbottle.conf");
    make("ets2/bin/win_x64/eurotrucks2.exe");
    make("ats/bin/win_x64/amtrucks.exe");
    const QString good = root.filePath("good");
    // Never created, so it serves both as a missing bottle and as a missing game folder.
    const QString gone = root.filePath("gone");
    const QString bottleLine = L("CrossOver-palack");
    const QString folderLine = L("Játék mappája");

    // Everything chosen exists, and the second game's empty bottle adds no line: an empty path
    // means nothing was chosen, not that something is missing.
    EXPECT_EQ(record(at(good, root.filePath("ets2")), at(QString(), root.filePath("ats")))
                  .missingPaths(),
              QStringList());
    // A bottle with no cxbottle.conf and no game folder chosen: one line.
    EXPECT_EQ(record(at(gone, QString()), at(QString(), QString())).missingPaths(),
              QStringList{ets2 + ": " + bottleLine});
    // The other game's program in a folder does not count.
    EXPECT_EQ(record(at(good, root.filePath("ats")), at(gone, gone)).missingPaths(),
              (QStringList{ets2 + ": " + folderLine, ats + ": " + bottleLine,
                           ats + ": " + folderLine}));
}

} // namespace
} // namespace hn
