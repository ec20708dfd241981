/*
 * Checks the list of launch issues, the rules that pick an issue from program output, and the
 * lookup of help texts. Raw values are compared by position with a list of names. Classification
 * is tested on sample lines, some of which match several rules. The help test sets the
 * process-wide defaults store and default bundle, because title and detail take no bundle of their
 * own.
 */
#include "engine/core/LaunchIssue.h"

#include "engine/l10n/L10n.h"
#include "platform/core/MemoryUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using hn::LaunchIssue;
namespace LaunchIssues = hn::LaunchIssues;

TEST(LaunchIssue, RawValuesAreTheCaseNamesInDeclarationOrder) {
    const QStringList names = {"crossover", "bottle",     "steam",      "game",
                               "cli",       "microphone", "steamLogin", "network",
                               "version",   "probe",      "storage",    "unexpected"};
    ASSERT_EQ(LaunchIssues::allCases().size(), static_cast<size_t>(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The cast bridges Qt's signed sizes and the unsigned index; the size check above keeps it
        // in range.
        const LaunchIssue issue = LaunchIssues::allCases()[static_cast<size_t>(i)];
        EXPECT_EQ(LaunchIssues::rawValue(issue), names[i]);
        EXPECT_EQ(LaunchIssues::id(issue), names[i]);
        EXPECT_EQ(LaunchIssues::fromRawValue(names[i]), issue);
    }
    for (const char* text : {"Unexpected", " unexpected", "unexpected ", "steamlogin", ""})
        EXPECT_EQ(LaunchIssues::fromRawValue(text), std::nullopt) << text;
}

// The order is version, Steam login, network, storage, and it outweighs the position in the text:
// a version mismatch on the second line wins over a denied permission on the first. The Steam
// start-up rule needs both the waiting and the start-up phrase, in either order. Letter case is
// ignored, but "connection error" with a blank is not "ConnectionError".
TEST(LaunchIssue, ClassifyTriesItsRulesInOrder) {
    struct Case {
        const char* text;
        std::optional<LaunchIssue> expected;
    };
    const std::vector<Case> cases = {
        {"", std::nullopt},
        {"** INFO **  Starting game", std::nullopt},
        {"UNSUPPORTED GAME VERSION 1.49", LaunchIssue::version},
        {"Game version mismatch", LaunchIssue::version},
        {"Permission denied\nGame version mismatch", LaunchIssue::version},
        {"Unable to find logged in Steam user", LaunchIssue::steamLogin},
        {"Waiting 30 seconds for Steam to start up", LaunchIssue::steamLogin},
        {"for Steam to start up ... still waiting", LaunchIssue::steamLogin},
        {"waiting", std::nullopt},
        {"for steam to start up", std::nullopt},
        {"connection error", std::nullopt},
        {"requests.exceptions.ConnectionError: host unreachable", LaunchIssue::network},
        {"Failed to download core.dll", LaunchIssue::network},
        {"SSLError(certificate verify failed)", LaunchIssue::network},
        {"HTTP Error 503", LaunchIssue::network},
        {"mkdir: Permission denied", LaunchIssue::storage},
        {"No space left on device", LaunchIssue::storage},
        {"http error and no space left on device", LaunchIssue::network},
        {"Waiting for Steam to start up; HTTP error", LaunchIssue::steamLogin},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchIssues::classify(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(LaunchIssue, TitleAndDetailAreLookedUpUnderTheHelpKeys) {
    EXPECT_EQ(LaunchIssues::titleKey(LaunchIssue::cli), "help.cli.title");
    EXPECT_EQ(LaunchIssues::detailKey(LaunchIssue::probe), "help.probe.detail");
    EXPECT_EQ(LaunchIssues::titleKey(LaunchIssue::steamLogin), "help.steamLogin.title");
    // Twelve issues with a title and a detail key each.
    EXPECT_EQ(LaunchIssues::localizationKeys().size(), 24);

    QTemporaryDir bundle;
    QDir(bundle.path()).mkpath("Contents/Resources/en.lproj");
    QFile table(bundle.filePath("Contents/Resources/en.lproj/Localizable.json"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    // The title of probe is left out on purpose of the lookup below, which must then return the
    // key itself.
    table.write(R"({"help.cli.title": "Tool missing", "help.probe.detail": "Try again"})");
    table.close();
    // An empty store holds no saved language, so the lookups use the English table.
    hn::UserDefaults::setStandard(std::make_shared<hn::MemoryUserDefaults>());
    hn::L10n::setDefaultBundle(hn::Bundle(bundle.path()));
    EXPECT_EQ(LaunchIssues::title(LaunchIssue::cli), "Tool missing");
    EXPECT_EQ(LaunchIssues::detail(LaunchIssue::probe), "Try again");
    EXPECT_EQ(LaunchIssues::title(LaunchIssue::probe), "help.probe.title");
    // The default bundle outlives this test while its temporary folder does not, so it has to be
    // reset here.
    hn::L10n::setDefaultBundle(std::nullopt);
}
