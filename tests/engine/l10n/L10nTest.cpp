/*
 * Checks the lookup of texts by key and language, and the saved language that steers it. The
 * fixture writes small JSON tables into a temporary bundle and installs that bundle and a fresh
 * defaults store for the whole process. Some tests pass language and bundle to L10n::text
 * directly, while others go through L, LocalizedMessage and LanguageSettings, which depend on the
 * installed state. Tables are rewritten or removed during tests, so a lookup must follow the files
 * as they are at that moment.
 */
#include "engine/l10n/L10n.h"

#include "engine/l10n/L.h"
#include "engine/l10n/LanguageSettings.h"
#include "platform/core/MemoryUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using hn::AppLanguage;
using hn::Bundle;
namespace L10n = hn::L10n;
namespace AppLanguages = hn::AppLanguages;

namespace {

// A bundle folder of its own with small tables, and a fresh standard store.
class L10nTest : public ::testing::Test {
protected:
    void SetUp() override {
        defaults = std::make_shared<hn::MemoryUserDefaults>();
        hn::UserDefaults::setStandard(defaults);
        // English is the fallback table. The number entry is no string and has to count as
        // missing, and so does the marker text that the German table holds under sentinel.
        writeTable("en", R"({"greeting": "Hello %@", "only.en": "English only",
                             "sentinel": "Fallback", "percent": "100%% done",
                             "number": 42})");
        writeTable("de", R"({"greeting": "Hallo %@", "sentinel": "__MISSING_LOCALIZATION__",
                             "percent": "100%% fertig"})");
        L10n::setDefaultBundle(bundle());
    }
    // Bundle and store are shared by the whole process, so a later test would otherwise see a
    // deleted folder or a language saved here.
    void TearDown() override {
        L10n::setDefaultBundle(std::nullopt);
        hn::UserDefaults::setStandard(std::make_shared<hn::MemoryUserDefaults>());
    }

    Bundle bundle() const { return Bundle(dir.path()); }

    // A failed assertion leaves only this helper, not the test that called it.
    void writeTable(const char* language, const QByteArray& json) {
        const QString folder = dir.filePath(
            QStringLiteral("Contents/Resources/%1.lproj").arg(QLatin1String(language)));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + "/Localizable.json");
        // Truncating matters when a test writes a shorter table over a longer one, as the old end
        // would spoil the JSON. The file is closed on return, so the next lookup reads it
        // complete.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

    QTemporaryDir dir;
    // The same object as the installed store, kept so that tests can change the saved language
    // behind the code's back.
    std::shared_ptr<hn::MemoryUserDefaults> defaults;
};

struct Lookup {
    const char* key;
    AppLanguage language;
    QVariantList arguments;
    const char* expected;
};

// Arguments decide whether a text is formatted at all. With none, 100%% stays as written; with
// one, it becomes 100%, and the argument that has no placeholder is ignored. A key that is found
// nowhere is formatted as well, so a whole sentence can serve as its own key: with 2 for %d it
// ends in (2/3).
TEST_F(L10nTest, FallsBackToEnglishThenToTheKey) {
    const char* sentence = "Automatikus újrapróbálkozás (%d/3)";
    const std::vector<Lookup> cases = {
        {"greeting", AppLanguage::german, {"Welt"}, "Hallo Welt"},
        {"only.en", AppLanguage::german, {}, "English only"},
        {"sentinel", AppLanguage::german, {}, "Fallback"},
        {"only.en", AppLanguage::hungarian, {}, "English only"}, // no hu table at all
        {"number", AppLanguage::english, {}, "number"},          // not a text: missing
        {sentence, AppLanguage::english, {}, sentence},
        {sentence, AppLanguage::german, {qint64(2)}, "Automatikus újrapróbálkozás (2/3)"},
        {"percent", AppLanguage::german, {}, "100%% fertig"},
        {"percent", AppLanguage::german, {"x"}, "100% fertig"},
        {"no.such.key %d", AppLanguage::english, {}, "no.such.key %d"},
    };
    for (const Lookup& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(L10n::text(QString::fromUtf8(c.key), c.language, c.arguments, bundle()),
                  QString::fromUtf8(c.expected));
    }
}

// A broken German table must not hide the English one: the lookup goes on as if the file were not
// there.
TEST_F(L10nTest, AnUnusableTableCountsAsMissing) {
    for (const QByteArray& german : {QByteArray("not json"), QByteArray(R"(["greeting"])"),
                                     QByteArray(), QByteArray(L10n::maximumTableSize + 1, ' ')}) {
        writeTable("de", german);
        EXPECT_EQ(L10n::text("greeting", AppLanguage::german, {"Welt"}, bundle()), "Hello Welt");
    }
    // Without any table the key comes back.
    EXPECT_EQ(L10n::text("greeting", AppLanguage::german, {}, Bundle(dir.filePath("none"))),
              "greeting");
}

TEST_F(L10nTest, AChangedTableIsSeenAtTheNextLookup) {
    // This first lookup matters: a table remembered from it would make the second one return the
    // old text.
    EXPECT_EQ(L10n::text("greeting", AppLanguage::german, {"A"}, bundle()), "Hallo A");
    writeTable("de", R"({"greeting": "Servus, %@!"})");
    EXPECT_EQ(L10n::text("greeting", AppLanguage::german, {"A"}, bundle()), "Servus, A!");
}

// Each bundle and language has its own table, also when lookups alternate between them, and a
// table that goes away is missing at the next lookup.
TEST_F(L10nTest, EachBundleAndLanguageKeepsItsOwnTable) {
    QTemporaryDir other;
    const QString folder = other.filePath(QStringLiteral("Contents/Resources/de.lproj"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile table(folder + "/Localizable.json");
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(R"({"greeting": "Grüß dich %@"})");
    table.close();
    const Bundle second(other.path());
    // The second round asks for each table again after the others were used, which would show one
    // table taking another's place.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(L10n::text("greeting", AppLanguage::german, {"A"}, bundle()), "Hallo A");
        EXPECT_EQ(L10n::text("greeting", AppLanguage::german, {"A"}, second), "Grüß dich A");
        EXPECT_EQ(L10n::text("greeting", AppLanguage::english, {"A"}, bundle()), "Hello A");
        // The second bundle has no English table, and the first bundle's must not step in.
        EXPECT_EQ(L10n::text("greeting", AppLanguage::english, {"A"}, second), "greeting");
    }
    ASSERT_TRUE(table.remove());
    EXPECT_EQ(L10n::text("greeting", AppLanguage::german, {"A"}, second), "greeting");
}

TEST_F(L10nTest, TheSavedLanguageIsReadAtEveryCall) {
    // Made once, before any language is saved. It has to hold key and arguments instead of
    // finished text to follow the changes below.
    const hn::LocalizedMessage stored = hn::LocalizedMessage::make("greeting", "Welt");
    // No saved value, an unknown code, a code in the wrong case and a value that is no string all
    // lead to English.
    const std::vector<std::pair<QVariant, const char*>> cases = {
        {QVariant(), "Hello Welt"},           {QStringLiteral("de"), "Hallo Welt"},
        {QStringLiteral("fr"), "Hello Welt"}, {QStringLiteral("DE"), "Hello Welt"},
        {QVariant(qint64(1)), "Hello Welt"},
    };
    for (const auto& [saved, expected] : cases) {
        defaults->setValue(AppLanguages::defaultsKey, saved);
        EXPECT_EQ(hn::L("greeting", "Welt"), expected) << saved.toString().toStdString();
        EXPECT_EQ(stored.text(), expected);
    }
}

TEST_F(L10nTest, LanguageSettingsStoresOnEverySet) {
    defaults->setValue(AppLanguages::defaultsKey, QStringLiteral("hu"));
    // Has to come after the value is saved, because the settings object takes its first language
    // from the store.
    hn::LanguageSettings settings;
    EXPECT_EQ(settings.language(), AppLanguage::hungarian);

    int changes = 0;
    QObject::connect(&settings, &hn::LanguageSettings::languageChanged, [&] { ++changes; });
    const hn::LocalizedMessage stored("greeting", {"Welt"});

    settings.setLanguage(AppLanguage::german);
    EXPECT_EQ(defaults->stringValue(AppLanguages::defaultsKey), QStringLiteral("de"));
    EXPECT_EQ(hn::L("greeting", "Welt"), "Hallo Welt");
    EXPECT_EQ(stored.text(), "Hallo Welt");
    EXPECT_EQ(settings.languageCode(), "de");

    // The same value again still writes it back, e.g. after the key was removed.
    defaults->remove(AppLanguages::defaultsKey);
    // Writing and announcing are separate: the value is stored again, but the count of changes
    // stays at 1.
    settings.setLanguage(AppLanguage::german);
    EXPECT_EQ(defaults->stringValue(AppLanguages::defaultsKey), QStringLiteral("de"));
    EXPECT_EQ(changes, 1);

    // The property takes a number, where 0 is English, the first of the native names below.
    settings.setProperty("language", 0);
    EXPECT_EQ(settings.language(), AppLanguage::english);
    settings.setProperty("language", 7); // not a language: ignored
    EXPECT_EQ(settings.language(), AppLanguage::english);
    // One change to German and one to English; the repeated and the invalid value announced
    // nothing.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(settings.property("nativeNames").toStringList(),
              (QStringList{"English", "Deutsch", "Magyar"}));
}

// Codes are matched whole and with their case, so the three-letter deu is refused too.
TEST(AppLanguage, RawValuesParseExactly) {
    EXPECT_EQ(AppLanguages::fromRawValue("de"), AppLanguage::german);
    EXPECT_EQ(AppLanguages::fromRawValue("hu"), AppLanguage::hungarian);
    EXPECT_EQ(AppLanguages::fromRawValue("en"), AppLanguage::english);
    for (const char* text : {"EN", "de ", "fr", "", "deu"})
        EXPECT_EQ(AppLanguages::fromRawValue(text), std::nullopt) << text;
}

} // namespace
