/*
 * Tests the model behind the update page, its maintenance card, and the helpers that turn
 * changelog text into rows. The fixture's make() builds the update driver over a fake updater,
 * attaches a scripted host and puts the page's model on top; a test then changes the fake updater,
 * the shell state or the language and reads the model back. Tests of rows, links and changelog
 * sections call the helpers directly and need no make(). Backups run off the main thread, so a
 * test that starts one has to spin the event loop before it reads the result.
 */
#include "engine/l10n/L.h"
#include "engine/l10n/L10n.h"
#include "kit/BuildPaths.h"
#include "kit/TemporaryDirectory.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/fakes/FakeUpdater.h"
#include "platform/fakes/FakeWorkspace.h"
#include "services/updates/AppUpdates.h"
#include "services/updates/LatestReleaseNotes.h"
#include "services/updates/UpdateConfiguration.h"
#include "support/QtEventLoop.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/fixtures/updates/ScriptedUpdateHost.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/updates/ReleaseNotesText.h"
#include "ui/viewmodels/updates/UpdateCenterModel.h"

#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QThreadPool>
#include <functional>
#include <gtest/gtest.h>

namespace hn {
namespace {

QString q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The update page over a real driver with a fake updater, a scripted window
// model and a scripted engine. Texts come from the tables this build made.
class UpdateCenterTest : public testing::Test {
protected:
    static void SetUpTestSuite() { test::uiTestApp(); }
    void SetUp() override {
        L10n::setDefaultBundle(
            Bundle(QString::fromStdString(hn::testkit::BuildPaths::bundleDir())));
    }
    void TearDown() override { L10n::setDefaultBundle(std::nullopt); }

    // The body of a destructor runs before the members are destroyed. Work left in the pool
    // therefore ends, and the events it posted are delivered, while the driver and the model still
    // exist. The order matters: events handled before the wait would miss those of a job still
    // running.
    ~UpdateCenterTest() override {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    // Can be called again within a test, which replaces the driver and the model. References taken
    // from card(), controller() or updater() before that must not be kept.
    void make(bool configured = true) {
        AppUpdates::Options o;
        // To be configured takes both a feed address and a key, here 32 bytes in base64. The empty
        // map has neither.
        if (configured)
            o.info = QVariantMap{
                {UpdateConfiguration::feedUrlKey, QStringLiteral("https://127.0.0.1/feed.xml")},
                {UpdateConfiguration::publicKeyKey,
                 QString::fromLatin1(QByteArray(32, 'k').toBase64())}};
        else
            o.info = QVariantMap();
        // Not an application: every backup fails at once, off the main thread all the same.
        o.bundle = Bundle(q(folder.path() / "Launcher.bundle"));
        // Keeps the backups inside the temporary folder, which goes away with the fixture.
        o.backupRoot = q(folder.path() / "Backups");
        o.defaults = &defaults;
        o.controllers = factory.function();
        // Records the path instead of opening a folder, so a test can count the presses.
        o.desktop.openFolder = [this](const QString& path) { opened << path; };
        // The model holds a reference to the driver, so it has to go before the next line replaces
        // the driver.
        center.reset();
        updates = std::make_unique<AppUpdates>(std::move(o));
        // The host shares the engine state with the fixture, so a test can still read what was
        // written after the host has been moved into the driver.
        updates->attach(std::make_unique<ScriptedUpdateHost>(engine));
        // The language is passed as a function, so a test can change the member and let the model
        // pick up the new value without building it again.
        center =
            std::make_unique<UpdateCenterModel>(*updates, shell, info, Bundle(q(resources.path())),
                                                workspace, [this] { return language; });
    }

    // Valid only after make(), as center is null until then.
    MaintenanceModel& card() { return *center->maintenance(); }
    // The controller the factory made last, so this needs a make() with a configured driver first.
    FakeUpdaterController& controller() { return *factory.last(); }
    FakeUpdater& updater() { return controller().fake; }

    // Writes into the folder the model's bundle is rooted at, under the path where it looks for
    // changelogs. The file is closed on return, so its content is on disk before the model reads
    // it.
    void writeChangelog(const char* name, const QByteArray& text) {
        QDir().mkpath(q(resources.path() / "Contents/Resources/changelogs"));
        QFile file(q(resources.path() / "Contents/Resources/changelogs" / name));
        // WriteOnly empties an existing file, so a second call with the same name replaces the
        // text. A failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    testkit::TemporaryDirectory folder{"hn-update-center"};
    testkit::TemporaryDirectory resources{"hn-update-resources"};
    MemoryUserDefaults defaults;
    FakeUpdaterFactory factory;
    ScriptedShellModel shell;
    std::shared_ptr<ScriptedEngineState> engine = std::make_shared<ScriptedEngineState>();
    QVariantMap info;
    AppLanguage language = AppLanguage::english;
    QStringList opened;
    FakeWorkspace workspace;
    // Declared last so that they are destroyed first: the model, then the driver it refers to,
    // then the fakes and folders that both use.
    std::unique_ptr<AppUpdates> updates;
    std::unique_ptr<UpdateCenterModel> center;
};

TEST_F(UpdateCenterTest, EachControlIsEnabledExactlyWhenItsRuleAllows) {
    struct Case {
        const char* what;
        bool configured = true;
        std::function<void(ScriptedShellModel::State&, FakeUpdater&)> state;
        // The four expected answers, in the order of the values in the table below.
        bool automatic, channel, check, backup;
    };
    // Most cases let the updater check and then add one obstacle, so that a false can only come
    // from that obstacle. For a running launch the channel, the check and the backup are blocked,
    // while the automatic switch stays usable. In an update session the check stays enabled,
    // because it follows what the updater says it can do.
    const Case cases[] = {
        {"idle, can check", true, [](auto&, FakeUpdater& u) { u.setCanCheck(true); }, true, true,
         true, true},
        {"not configured", false, [](auto&, FakeUpdater&) {}, false, true, false, true},
        {"the updater cannot check", true, [](auto&, FakeUpdater&) {}, true, true, false, true},
        {"an update session", true,
         [](auto&, FakeUpdater& u) {
             u.setCanCheck(true);
             u.setSessionInProgress(true);
         },
         false, false, true, false},
        {"a launch runs", true,
         [](ScriptedShellModel::State& s, FakeUpdater& u) {
             u.setCanCheck(true);
             s.running = true;
         },
         true, false, false, false},
        {"the setup is open", true,
         [](ScriptedShellModel::State& s, FakeUpdater& u) {
             u.setCanCheck(true);
             s.setupActive = true;
         },
         true, false, false, true},
        {"a version decision is pending", true,
         [](ScriptedShellModel::State& s, FakeUpdater& u) {
             u.setCanCheck(true);
             s.pendingCompatibility = true;
         },
         true, false, true, true},
    };
    for (const Case& c : cases) {
        // Clears the state of the previous case before the new model is built, so that it starts
        // from an idle shell.
        shell.apply({});
        make(c.configured);
        ScriptedShellModel::State state;
        // A driver without configuration has no updater to change, but the state function still
        // needs one to be called with.
        FakeUpdater unused;
        c.state(state, c.configured ? updater() : unused);
        // Applied after make(), so the model has to follow a change and not just read the state it
        // was built with.
        shell.apply(state);
        EXPECT_EQ(card().automaticEnabled(), c.automatic) << c.what;
        EXPECT_EQ(card().channelEnabled(), c.channel) << c.what;
        EXPECT_EQ(card().checkEnabled(), c.check) << c.what;
        EXPECT_EQ(card().backupEnabled(), c.backup) << c.what;
    }
}

TEST_F(UpdateCenterTest, BetaWaitsForItsConfirmationWhichCanBeDismissedAndShownAgain) {
    make();
    card().chooseChannel(1);
    EXPECT_TRUE(card().confirmBeta());
    // Choosing beta only raises the question. The channel and the index shown stay as they were
    // until it is confirmed.
    EXPECT_EQ(updates->channel(), UpdateChannel::stable);
    EXPECT_EQ(card().channelIndex(), 0);

    card().dismissBetaConfirmation();
    EXPECT_FALSE(card().confirmBeta());
    EXPECT_EQ(updates->channel(), UpdateChannel::stable);
    // A dismissal stores nothing at all, not even the stable channel.
    EXPECT_FALSE(defaults.contains(QStringLiteral("updateChannel")));

    card().chooseChannel(1);
    EXPECT_TRUE(card().confirmBeta());
    card().enableBetaChannel();
    EXPECT_FALSE(card().confirmBeta());
    EXPECT_EQ(updates->channel(), UpdateChannel::beta);
    EXPECT_EQ(card().channelIndex(), 1);
    EXPECT_EQ(card().channelHelp(), L(QStringLiteral("channel.beta.help")));
    EXPECT_EQ(card().message(), L(QStringLiteral("channel.beta.help")));

    // Stable needs no question.
    card().chooseChannel(0);
    EXPECT_FALSE(card().confirmBeta());
    EXPECT_EQ(updates->channel(), UpdateChannel::stable);
    // A confirmation closed by its cancel leaves nothing for a later enable.
    card().enableBetaChannel();
    // Enabling beta counts only while the question is open. Choosing stable closed it, so this
    // call has no effect.
    EXPECT_EQ(updates->channel(), UpdateChannel::stable);
}

TEST_F(UpdateCenterTest, APressRepeatedWhileItsWorkRunsDoesNothing) {
    make();
    // The fake cannot check until told so, and the first press would otherwise be refused.
    updater().setCanCheck(true);
    card().check();
    // The updater's session begins, as the real one's does.
    updater().setSessionInProgress(true);
    updater().setCanCheck(false);
    card().check();
    // The second press came while the updater could not check, so it never reached the controller.
    EXPECT_EQ(controller().checks, 1);
    updater().setSessionInProgress(false);
    updater().setCanCheck(true);

    card().saveBackup();
    // Busy is set before saveBackup() returns, which is what makes the second press below a
    // repeated one.
    EXPECT_TRUE(card().busy());
    EXPECT_FALSE(card().backupEnabled());
    card().saveBackup();
    // The end of the backup arrives through the event loop, so the test has to let it run.
    ASSERT_TRUE(test::spinUntil([this] { return !card().busy(); }));
    // After the first false come two pairs of true and false: one for the updater's session above,
    // one for the backup. A second backup would have added a third pair.
    EXPECT_EQ(engine->sessionWrites, (QList<bool>{false, true, false, true, false}));
    // The bundle from make() is no application, so this backup is expected to fail.
    EXPECT_EQ(card().message(), L(QStringLiteral("update.backup.failed")));

    // The open-backups button has no work to wait for.
    card().openBackups();
    card().openBackups();
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(UpdateCenterTest, TheVersionLineFallsBackForMissingOrNonTextValues) {
    struct Case {
        QVariantMap info;
        const char* line;
    };
    // Each part falls back on its own. In the last case the values are a number and a bool, which
    // QVariant would turn into "15" and "true"; the line has to look at the type to show the
    // fallbacks instead.
    const Case cases[] = {
        {{{"CFBundleShortVersionString", "1.5.0"}, {"HNXReleaseChannel", "beta"}}, "1.5.0 • beta"},
        {{{"HNXReleaseChannel", "stable"}}, "? • stable"},
        {{{"CFBundleShortVersionString", "1.5.0"}}, "1.5.0 • development"},
        {{{"CFBundleShortVersionString", 15}, {"HNXReleaseChannel", true}}, "? • development"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateCenterModel::versionLine(c.info), QString::fromUtf8(c.line)) << c.line;
}

TEST_F(UpdateCenterTest, ThePhaseAndTheFoundVersionFollowTheDriver) {
    make();
    EXPECT_EQ(center->phase(), QStringLiteral("No update check yet"));
    EXPECT_EQ(center->available(), QString());
    UpdateItem item;
    item.version = QStringLiteral("150");
    item.displayVersion = QStringLiteral("1.5.0");
    // Calls the driver as the updater does when it finds an update, without running a check.
    updates->updateFound(item);
    EXPECT_EQ(center->phase(), QStringLiteral("Update found"));
    // The line shows the display version, 1.5.0, and not the build number 150.
    EXPECT_EQ(center->available(), QStringLiteral("Version 1.5.0 is available."));
}

TEST_F(UpdateCenterTest, EachLineOfTheNotesBecomesItsRow) {
    struct Case {
        const char* line;
        const char* kind;
        const char* text;
        bool large;
    };
    // One or two hashes make a large heading, three or more a small one. In "##  *1.5* " the
    // hashes and the spaces after them go, while the inline marks and the trailing space stay. A
    // dash is a bullet only when a space follows it, so "-Faster" is left as it is.
    const Case cases[] = {
        {"", "spacer", "", false},
        {"#", "heading", "", true},
        {"# Haulnet", "heading", "Haulnet", true},
        {"## 1.5.0", "heading", "1.5.0", true},
        {"### Fixes", "heading", "Fixes", false},
        {"#### Small", "heading", "Small", false},
        {"##  *1.5* ", "heading", "*1.5* ", true},
        {"- Faster start", "paragraph", "• Faster start", false},
        {"-Faster", "paragraph", "-Faster", false},
        {"Plain **bold** text", "paragraph", "Plain **bold** text", false},
    };
    for (const Case& c : cases) {
        const QVariantMap row = ReleaseNotesText::row(QString::fromUtf8(c.line));
        EXPECT_EQ(row.value("kind").toString(), QString::fromLatin1(c.kind)) << c.line;
        EXPECT_EQ(row.value("text").toString(), QString::fromUtf8(c.text)) << c.line;
        EXPECT_EQ(row.value("large").toBool(), c.large) << c.line;
    }
    // The blank line counts too: heading, spacer and bullet make three rows.
    EXPECT_EQ(ReleaseNotesText::rows(QStringLiteral("## 1\n\n- a")).size(), 3);
}

// The bullet keeps the line one paragraph whose inline Markdown Qt renders;
// a "- " left in place would make it a list item instead.
TEST_F(UpdateCenterTest, ABulletLineKeepsItsInlineMarkdown) {
    const QString text = ReleaseNotesText::row(
                             QStringLiteral("- **Faster** start, see [notes](https://example.org)"))
                             .value("text")
                             .toString();
    // Renders the row's text as Markdown, because the marks are still in it and only the rendered
    // result shows what they do.
    QTextDocument document;
    document.setMarkdown(text);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("• Faster start, see notes"));
    const QTextBlock block = document.firstBlock();
    // A block outside any list has no text list, which proves that the bullet is an ordinary
    // character here.
    EXPECT_EQ(block.textList(), nullptr);
    bool bold = false;
    bool link = false;
    // A fragment is a run of text in one format, so the bold word and the link each form their
    // own. Both flags stay false if the fragment is not found.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.text() == QStringLiteral("Faster"))
            bold = fragment.charFormat().fontWeight() >= QFont::Bold;
        if (fragment.text() == QStringLiteral("notes"))
            link = fragment.charFormat().anchorHref() == QStringLiteral("https://example.org");
    }
    EXPECT_TRUE(bold);
    EXPECT_TRUE(link);
}

// The keyboard goes from link to link: each paragraph names its links with
// their place in the text it shows, in reading order.
TEST_F(UpdateCenterTest, AParagraphNamesItsLinksWhereItShowsThem) {
    const QVariantMap row = ReleaseNotesText::row(
        QStringLiteral("- See [the notes](https://example.org/notes) and [more](https://x.org)"));
    const QVariantList links = row.value("links").toList();
    // Stops the test here if the count is wrong, since the loop below indexes the list.
    ASSERT_EQ(links.size(), 2);
    QTextDocument document;
    document.setMarkdown(row.value("text").toString());
    // Positions count in the rendered text, not in the Markdown. For "• See the notes and more"
    // the first link is 6 to 15 and the second 20 to 24.
    const QString shown = document.toPlainText();
    const struct {
        const char* text;
        const char* href;
    } expected[] = {{"the notes", "https://example.org/notes"}, {"more", "https://x.org"}};
    for (int i = 0; i < 2; ++i) {
        const QVariantMap link = links[i].toMap();
        EXPECT_EQ(link.value("text").toString(), QString::fromLatin1(expected[i].text));
        EXPECT_EQ(link.value("href").toString(), QString::fromLatin1(expected[i].href));
        const int start = link.value("start").toInt();
        // The end is exclusive, so end minus start is the length.
        EXPECT_EQ(shown.mid(start, link.value("end").toInt() - start),
                  QString::fromLatin1(expected[i].text));
    }
    EXPECT_TRUE(
        ReleaseNotesText::row(QStringLiteral("No links")).value("links").toList().isEmpty());
}

TEST_F(UpdateCenterTest, ALinkOfTheNotesOpensInTheBrowserOnlyWhenItIsHttps) {
    make();
    const struct {
        const char* link;
        bool opens;
    } cases[] = {
        {"https://example.org/notes?v=2#fixes", true},
        {"http://example.org/notes", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:team@example.org", false},
        {"notes.html", false},
        {"https:///no-host", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        workspace.opened.clear();
        center->openLink(QString::fromLatin1(c.link));
        // Comparing the whole list also checks that a link is opened once, with its query and
        // fragment intact.
        EXPECT_EQ(workspace.opened,
                  c.opens ? QList<QUrl>{QUrl(QString::fromLatin1(c.link))} : QList<QUrl>{});
    }
}

TEST_F(UpdateCenterTest, TheNotesComeFromTheChangelogOfTheLanguageAndReloadWhenItChanges) {
    // Only the newest section may be shown: the title above it and the older 1.0 below it must not
    // appear among the rows.
    writeChangelog("CHANGELOG.md", "# T\n\n## 2.0\n- English\n\n## 1.0\n- Old\n");
    // Windows line ends: a carriage return left on the line would make the text differ from "•
    // Deutsch" below.
    writeChangelog("CHANGELOG.de.md", "## 2.0\r\n- Deutsch\r\n");
    writeChangelog("CHANGELOG.hu.md", "no section here\n");
    make();
    EXPECT_TRUE(center->notes().isEmpty()); // until the page is shown
    center->loadReleaseNotes();
    // The heading and the bullet. The blank line before the next section gives no spacer row.
    ASSERT_EQ(center->notes().size(), 2);
    EXPECT_EQ(center->notes()[1].toMap().value("text"), QStringLiteral("• English"));

    language = AppLanguage::german;
    // Changing the language alone does nothing to the notes; this call makes the model read the
    // file again.
    center->retranslate();
    ASSERT_EQ(center->notes().size(), 2);
    EXPECT_EQ(center->notes()[1].toMap().value("text"), QStringLiteral("• Deutsch"));

    // The expected fallback is a single row, built from the translated text in the same way as the
    // rows of real notes.
    const QVariantList unavailable{
        ReleaseNotesText::row(L(QStringLiteral("center.notes.unavailable")))};
    language = AppLanguage::hungarian;
    center->retranslate();
    EXPECT_EQ(center->notes(), unavailable);

    // Not UTF-8.
    writeChangelog("CHANGELOG.hu.md", "## 2.0\n- \xff\xfe\n");
    // The bytes 0xFF and 0xFE never occur in valid UTF-8. The file does have a section this time,
    // so only its encoding can be the reason for the fallback.
    center->retranslate();
    EXPECT_EQ(center->notes(), unavailable);
}

TEST_F(UpdateCenterTest, TheBundledChangelogsEachHaveANewestSection) {
    const Bundle built(QString::fromStdString(hn::testkit::BuildPaths::bundleDir()));
    // Goes through the languages the launcher knows, so a language added without a changelog fails
    // here.
    for (AppLanguage each : AppLanguages::allCases()) {
        QFile file(ReleaseNotesText::resourcePath(built, each));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        // Gives nothing when the text has no section, which is why the result is asserted before
        // it is used.
        const auto section = LatestReleaseNotes::extract(QString::fromUtf8(file.readAll()));
        ASSERT_TRUE(section) << file.fileName().toStdString();
        EXPECT_TRUE(section->startsWith(QStringLiteral("## "))) << file.fileName().toStdString();
    }
}

} // namespace
} // namespace hn
