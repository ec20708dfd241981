/*
 * Builds the text of a diagnostics report and checks its layout, its redaction, its limits and the
 * choice of the client log. The fixture fills the inputs with values that show redaction at work,
 * and report() runs the two steps in their order, first the header and then the whole text with
 * the header on top. The console comes as text in the inputs, while the game log and the client
 * log are read from disk during the build, so files may be missing or change meanwhile.
 */
#include "services/diagnostics/DiagnosticsReport.h"

#include "engine/privacy/DiagnosticPrivacy.h"
#include "kit/TemporaryDirectory.h"

#include <QFile>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <utime.h>

namespace hn {
namespace {

QString qpath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Sets the access and the modification time to whole seconds since 1970. With fixed dates the
// order of the files does not depend on how fast a test writes them.
void setModified(const std::filesystem::path& path, time_t seconds) {
    const utimbuf times{seconds, seconds};
    ::utime(path.c_str(), &times);
}

class DiagnosticsReportBuild : public testing::Test {
protected:
    DiagnosticsReportBuild() {
        inputs.version = QStringLiteral("1.4.4");
        inputs.build = QStringLiteral("27");
        inputs.systemVersion = QStringLiteral("Version 14.5 (Build 23F79)");
        inputs.crossOverVersion = QStringLiteral("24.0.1");
        inputs.game = QStringLiteral("Euro Truck Simulator 2");
        inputs.microphoneStatus = 3;
        // A title that redaction would hide: the header is never redacted.
        inputs.checks = {EnvironmentCheck(QStringLiteral("CrossOver Wine"), QString(), true),
                         EnvironmentCheck(QStringLiteral("Steam account"), QString(), false)};
        // The second line must vanish as a whole, since a line that mentions a password is
        // replaced and not trimmed.
        inputs.console = QStringLiteral("Ready.\nsteam password: hunter2\n");
        // The path lies under the home set below, so it shows up in the report as [PATH].
        inputs.gameLog = qpath(folder.writeFile("game.log.txt", "opened /srv/alice/save\n"));
        // Just a path: the folder comes into being when a test writes a file into it.
        inputs.clientLogFolder = qpath(folder.path() / "logs");
        inputs.home = QStringLiteral("/srv/alice");
    }

    QString report() const {
        return DiagnosticsReport::build(DiagnosticsReport::header(inputs), inputs);
    }
    QString clientChoice() const {
        return DiagnosticsReport::newestClientLog(inputs.clientLogFolder);
    }

    testkit::TemporaryDirectory folder{"hn-diagnostics"};
    DiagnosticsInputs inputs;
};

TEST_F(DiagnosticsReportBuild, LaysOutTheHeaderAndTheThreeRedactedSections) {
    folder.writeFile("logs/client_2024.txt", "joined server 10.1.2.3:42\n");
    // Compared as a whole, blank lines included. A section is followed by "\n\n" and the next
    // heading, so a text that ends in its own line break leaves two blank lines. The last section
    // gets nothing added. The title "Steam account" stays readable in the header, while the
    // console line with "steam password" is hidden.
    EXPECT_EQ(report().toStdString(),
              "Haulnet Mac Launcher diagnostics\n"
              "Version: 1.4.4 (27)\n"
              "macOS: Version 14.5 (Build 23F79)\n"
              "CrossOver: 24.0.1\n"
              "Game: Euro Truck Simulator 2\n"
              "Profile: D3DMetal + MSync / DX11\n"
              "Microphone: 3\n"
              "CrossOver Wine: OK\n"
              "Steam account: MISSING\n"
              "\n"
              "Only bounded launcher/game/client logs are included. No chat logs, saves, "
              "credentials, screenshots or raw configuration. Review before sharing; automatic "
              "redaction cannot guarantee removal of every personal detail.\n"
              "\n"
              "\n"
              "--- Launcher ---\n"
              "Ready.\n"
              "[REDACTED: potentially identifying line]\n"
              "\n"
              "\n"
              "--- Game ---\n"
              "opened [PATH]\n"
              "\n"
              "\n"
              "--- Multiplayer client ---\n"
              "joined server [IP]\n");
}

TEST_F(DiagnosticsReportBuild, UnreadableLogsAndMissingValuesStillGiveAReport) {
    // Left at their defaults on purpose: version, build, system and CrossOver.
    DiagnosticsInputs bare;
    bare.game = QStringLiteral("American Truck Simulator");
    bare.gameLog = qpath(folder.path() / "no such log");
    bare.clientLogFolder = qpath(folder.path() / "no such folder");
    const QString text = DiagnosticsReport::build(DiagnosticsReport::header(bare), bare);
    EXPECT_TRUE(text.startsWith("Haulnet Mac Launcher diagnostics\nVersion: ? (?)\nmacOS: \n"
                                "CrossOver: unavailable\nGame: American Truck Simulator\n"));
    // An empty console leaves its section empty, while a log that cannot be read is marked
    // [unavailable], so a reader can tell the two apart.
    EXPECT_TRUE(text.endsWith("--- Launcher ---\n\n\n--- Game ---\n[unavailable]\n\n"
                              "--- Multiplayer client ---\n[unavailable]"))
        << text.toStdString();
}

// The cut falls inside a line that holds an address and a home path: redacted after the cut, the
// tail of the address or part of the user's name would stay, so that line goes before.
TEST_F(DiagnosticsReportBuild, TheConsolesCutFirstLineGoesBeforeRedaction) {
    const QString first = QStringLiteral(
        "fetched https://10.0.0.1:8443/files/many/file-1075.scs to /Users/johndoe smith/x\n");
    QString lines;
    // Long enough to cut any filler from it that the cases below need, since these take fewer than
    // consoleCharacters.
    while (lines.size() < DiagnosticsReport::consoleCharacters)
        lines += QStringLiteral("all is well\n");
    for (const QString& cutInside : {QStringLiteral("0.1:8443"), QStringLiteral("ohndoe")}) {
        SCOPED_TRACE(cutInside.toStdString());
        // The rest is as long as puts the start of the last characters inside `cutInside`.
        const qsizetype cut = first.indexOf(cutInside) + 1;
        // Sized so that the tail of the first line and the rest make up exactly N =
        // consoleCharacters. The first line has 81 characters. For "0.1:8443", found at 21, cut is
        // 22, so 59 characters of the line fall inside the bound and rest has N - 59: N - 60 of
        // filler and the line break. For "ohndoe" cut is 67 and 14 characters fall inside.
        const QString rest =
            lines.left(DiagnosticsReport::consoleCharacters + cut - first.size() - 1) + u'\n';
        inputs.console = QStringLiteral("earlier\n") + first + rest;
        // Proves the arithmetic before the report is looked at: the last N characters start in the
        // middle of the address or the name.
        ASSERT_TRUE(
            inputs.console.right(DiagnosticsReport::consoleCharacters).startsWith(first.mid(cut)));
        const QString text = report();
        // The section holds the redacted rest and nothing before it, so the remains of the cut
        // line are gone entirely.
        EXPECT_TRUE(text.contains(QStringLiteral("--- Launcher ---\n") +
                                  DiagnosticPrivacy::redact(rest, inputs.home) +
                                  QStringLiteral("\n\n--- Game ---")))
            << text.left(400).toStdString();
        // Searches the whole report for pieces of the first line, any of which could survive if
        // redaction saw the line without its beginning.
        for (const char* part : {"8443", "file-1075", "smith", "ohndoe"})
            EXPECT_FALSE(text.contains(QLatin1String(part))) << part;
    }
}

// A console shorter than the bound is whole, its first line too.
TEST_F(DiagnosticsReportBuild, AConsoleWithinTheBoundKeepsItsFirstLine) {
    inputs.console = QStringLiteral("starting\nready\n");
    EXPECT_TRUE(report().contains(QStringLiteral("--- Launcher ---\nstarting\nready\n\n")));
}

TEST_F(DiagnosticsReportBuild, TheConsoleCutCountsCharactersNotCodeUnits) {
    // With N as the bound, the console has 10 + 1 + (N - 5) = N + 6 characters. The last N are 4
    // trucks, the line break and the N - 5 trucks of kept; the cut first line goes and kept
    // remains whole. Counted in code units, the bound would fall inside kept and lose about half
    // of it.
    const QString truck = QString::fromUtf8("🚚"); // two UTF-16 code units, one character
    const QString kept = truck.repeated(DiagnosticsReport::consoleCharacters - 5);
    inputs.console = truck.repeated(10) + QLatin1Char('\n') + kept;
    EXPECT_TRUE(report().contains(QStringLiteral("--- Launcher ---\n") + kept +
                                  QStringLiteral("\n\n--- Game ---")));
}

TEST_F(DiagnosticsReportBuild, PicksTheNewestClientLogIndependentlyOfListingOrder) {
    // The files are written in the listed order and dated afterwards, so creation order and date
    // can disagree. Names count with their exact case: "Client_a.txt" and "client_b.TXT" are
    // passed over although their dates are newer.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, time_t>> files; // created in this order
        const char* expected;                              // "" for none
    } cases[] = {
        {"newestWins",
         {{"client_a.txt", 100}, {"client_c.txt", 300}, {"client_b.txt", 200}},
         "client_c.txt"},
        {"equalDatesFirstByName", {{"client_b.txt", 100}, {"client_a.txt", 100}}, "client_a.txt"},
        {"equalDatesOtherCreationOrder",
         {{"client_a.txt", 100}, {"client_b.txt", 100}},
         "client_a.txt"},
        {"upperCaseExtensionIgnored",
         {{"client_a.txt", 100}, {"client_b.TXT", 900}},
         "client_a.txt"},
        {"otherNamesIgnored",
         {{"Client_a.txt", 900}, {"server_a.txt", 900}, {"client_a.log", 900}},
         ""},
        {"none", {}, ""},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, or files of an earlier one would take part in the choice.
        const testkit::TemporaryDirectory logs{"hn-client-logs"};
        for (const auto& [name, date] : c.files)
            setModified(logs.writeFile(name, "line\n"), date);
        const QString chosen = DiagnosticsReport::newestClientLog(qpath(logs.path()));
        // With no match the result is an empty path, not an error.
        EXPECT_EQ(chosen, *c.expected ? qpath(logs.path() / c.expected) : QString()) << c.name;
    }
}

TEST_F(DiagnosticsReportBuild, OfEqualDatesTheFirstByNameWinsWhateverTheCreationOrder) {
    // The winner is made neither first nor last, so that no listing order
    // (creation order, its reverse or a hash) brings it first by chance.
    const testkit::TemporaryDirectory logs{"hn-client-logs"};
    for (const int i : {7, 3, 12, 0, 19, 5, 15, 9, 1, 18, 11, 4, 16, 2, 8, 13, 6, 17, 10, 14}) {
        // Adding 100 gives each name three digits, so the order by name equals the order by
        // number: client_100 to client_119.
        const std::string name = "client_" + std::to_string(100 + i) + ".txt";
        setModified(logs.writeFile(name, "line\n"), 500);
    }
    EXPECT_EQ(DiagnosticsReport::newestClientLog(qpath(logs.path())),
              qpath(logs.path() / "client_100.txt"));
}

TEST_F(DiagnosticsReportBuild, OnlyRegularFilesCountAsClientLogs) {
    setModified(folder.writeFile("logs/client_a.txt", "real\n"), 100);
    // A folder with a matching name and the newest date set here: it would win if the kind of
    // entry were not looked at.
    std::filesystem::create_directory(folder.path() / "logs/client_z.txt");
    setModified(folder.path() / "logs/client_z.txt", 900);
    // The link points to a real log, yet it must not count. Its own date is the time of the test,
    // far later than the 100 s of client_a.txt.
    std::filesystem::create_symlink(folder.path() / "logs/client_a.txt",
                                    folder.path() / "logs/client_y.txt");
    EXPECT_EQ(clientChoice(), qpath(folder.path() / "logs/client_a.txt"));
    // The build makes the same choice as newestClientLog and reads the real file.
    EXPECT_TRUE(report().endsWith("--- Multiplayer client ---\nreal\n"));
}

TEST_F(DiagnosticsReportBuild, LogsThatChangeWhileTheReportIsBuiltGiveAReport) {
    const std::filesystem::path game = folder.path() / "game.log.txt";
    const std::filesystem::path client = folder.path() / "logs/client_a.txt";
    // Starts empty; the game log was already written by the fixture.
    folder.writeFile("logs/client_a.txt", "");
    std::atomic<bool> stop{false};
    // Grows, shrinks and removes both logs as fast as it can.
    std::thread churn([&] {
        const std::string block(300000, 'z');
        // The number of rounds is bounded, so the thread ends even if stop is never set.
        for (int round = 0; !stop && round < 100000; ++round) {
            for (const auto& path : {game, client}) {
                // The overloads with an error code do not throw. An exception that left the thread
                // would end the whole process.
                std::error_code ignored;
                // Three rounds make a cycle, so the files do not grow without end: 300,001 bytes
                // are added, then the file is cut to below 7,000 (round 4 leaves 4 bytes), then it
                // is removed and made anew with 2 bytes. Between the removal and the new file a
                // build finds none at all.
                switch (round % 3) {
                case 0:
                    std::ofstream(path, std::ios::app) << block << '\n';
                    break;
                case 1:
                    std::filesystem::resize_file(path, round % 7000, ignored);
                    break;
                default:
                    std::filesystem::remove(path, ignored);
                    std::ofstream(path) << "x\n";
                }
            }
        }
    });
    // What the logs hold at any moment is open, so the checks cover just the headings that must be
    // there in each case. They are EXPECT and not ASSERT: an early return would destroy a thread
    // that was not joined, which ends the process.
    for (int i = 0; i < 200; ++i) {
        const QString text = report();
        EXPECT_TRUE(text.contains(QStringLiteral("\n\n--- Game ---\n")));
        EXPECT_TRUE(text.contains(QStringLiteral("\n\n--- Multiplayer client ---\n")));
    }
    stop = true;
    // Must come before the test ends: the thread uses locals of this test and files in the
    // fixture's folder.
    churn.join();
}

} // namespace
} // namespace hn
