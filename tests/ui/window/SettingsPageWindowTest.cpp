// The settings page in the whole window, driven with clicks as a user does:
// what a running launch holds and what still works, the assistance card, the
// bottle picker, a language change that re-renders the whole window, the
// microphone button and the settings import's confirmation.
#include "engine/l10n/L.h"
#include "engine/l10n/L10n.h"
#include "engine/profile/GameProfile.h"
#include "kit/BuildPaths.h"
#include "platform/core/Bundle.h"
#include "platform/core/MemoryUserDefaults.h"
#include "ui/support/MainWindowDriver.h"
#include "ui/support/SettingsFile.h"
#include "ui/support/UiTestApp.h"

#include <QPointer>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace hn {
namespace {

using test::MainWindowDriver;

class SettingsPageWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::uiTestApp();
        // The chosen language lives in the standard store; each test starts in English.
        UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>());
        // The texts of the tables this build made.
        L10n::setDefaultBundle(
            Bundle(QString::fromStdString(hn::testkit::BuildPaths::bundleDir())));
    }
    void TearDown() override {
        L10n::setDefaultBundle(std::nullopt);
        UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>());
    }

    void open() {
        ASSERT_TRUE(driver.open());
        driver.shell().setPage(LauncherPage::settings);
        driver.modelReports();
        // A frame lays the new page out, as the screen would before the user clicks.
        driver.picture();
    }
    QQuickItem* named(const char* name) { return driver.named(QString::fromLatin1(name)); }
    void clickNamed(const char* name) {
        QQuickItem* item = named(name);
        ASSERT_NE(item, nullptr) << "nothing named " << name;
        driver.click(item);
    }
    void clickText(const QString& text) {
        QQuickItem* item = driver.control(text);
        ASSERT_NE(item, nullptr) << "no control shows " << text.toStdString();
        driver.click(item);
    }
    // Opens the picker named `picker` and picks the row at `row` of its
    // options; a held picker does not open, and nothing is picked.
    void pick(const char* picker, int row) {
        QQuickItem* item = named(picker);
        ASSERT_NE(item, nullptr) << "nothing named " << picker;
        if (!driver.pick(item, row)) {
            ASSERT_FALSE(item->property("opened").toBool()) << "the open list lacks row " << row;
        }
    }
    void setRunning(bool running) {
        ScriptedShellModel::State next = driver.model.state;
        next.running = running;
        driver.model.apply(next);
    }
    void setBottles(const QStringList& paths, const QString& selected) {
        ScriptedGamesModel::State next = driver.games.state;
        next.bottlePaths = paths;
        next.selectedBottlePath = selected;
        driver.games.apply(next);
    }
    QStringList allCalls() const { return driver.model.calls + driver.games.calls; }
    void clearCalls() {
        driver.model.calls.clear();
        driver.games.calls.clear();
        driver.settings->calls.clear();
    }
    // A valid settings file for this machine (no folders named).
    QString importFile() {
        GameProfile missing;
        missing.bottle = files.filePath(QStringLiteral("nowhere"));
        const QString path =
            test::writeSettingsFile(files.filePath(QStringLiteral("import.json")), missing);
        EXPECT_FALSE(path.isEmpty());
        return path;
    }
    void prepareTransfer() {
        driver.settings->dataDirectory = files.filePath(QStringLiteral("data"));
        driver.settings->record.game = QStringLiteral("Euro Truck Simulator 2");
        driver.settings->record.profiles = {
            {QStringLiteral("Euro Truck Simulator 2"), GameProfile()},
            {QStringLiteral("American Truck Simulator"), GameProfile()}};
    }

    MainWindowDriver driver;
    QTemporaryDir files;
};

// Every control of the page pressed with the mouse, idle and while a launch
// runs: the game and location controls and the re-check are held then, the
// language picker and the data-folder and microphone buttons still work.
TEST_F(SettingsPageWindowTest, ARunningLaunchHoldsTheLocationControlsAndTheRecheckOnly) {
    open();
    setBottles({"/b/One", "/b/Two"}, "/b/One");
    struct Case {
        const char* name;
        std::function<void()> press;
        QStringList calls;
        bool held;
    };
    const std::vector<Case> cases = {
        {"game picker",
         [&] { pick("gamePicker", 1); },
         {"setGame(American Truck Simulator)"},
         true},
        {"bottle picker", [&] { pick("bottlePicker", 1); }, {"setSelectedBottlePath"}, true},
        {"browse for a bottle", [&] { clickNamed("chooseBottle"); }, {"chooseBottle"}, true},
        {"browse for the folder",
         [&] { clickNamed("chooseGameDirectory"); },
         {"chooseGameDirectory"},
         true},
        {"reset the folder",
         [&] { clickNamed("resetGameDirectory"); },
         {"resetGameDirectory"},
         true},
        {"recheck", [&] { clickNamed("recheck"); }, {"refreshStatus", "discoverBottles"}, true},
        {"data folder", [&] { clickNamed("openDataFolder"); }, {"openDataFolder"}, false},
    };
    for (bool running : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (running ? " while running" : " while idle"));
            ScriptedShellModel::State start = driver.model.state;
            start.game = GameKind::ets2;
            driver.model.apply(start);
            setBottles({"/b/One", "/b/Two"}, "/b/One");
            setRunning(running);
            clearCalls();
            c.press();
            QStringList seen = allCalls();
            seen.removeAll(QStringLiteral("clearCompatibility"));
            seen.removeAll(QStringLiteral("clearIssue"));
            EXPECT_EQ(seen, running && c.held ? QStringList() : c.calls)
                << seen.join(", ").toStdString();
        }
    }

    // Still running: the language picker works, the whole window follows.
    pick("appLanguagePicker", 1);
    EXPECT_EQ(driver.settings->appLanguage, AppLanguage::german);
    EXPECT_NE(driver.control(QStringLiteral("Spiele"), "title"), nullptr);
    // And the microphone button opens its sheet.
    clickNamed("openMicrophone");
    EXPECT_TRUE(driver.shell().showMicrophoneIntro());
}

TEST_F(SettingsPageWindowTest, TheRecheckScansForBottlesBeforeItReadsTheStatusAgain) {
    open();
    QStringList order;
    driver.games.answer = [&](const QString& call) { order << call; };
    driver.model.answer = [&](const QString& call) { order << call; };
    clickNamed("recheck");
    EXPECT_EQ(order, (QStringList{"discoverBottles", "refreshStatus"}));
}

// A language chosen on the page re-renders every text of the window at
// once: the page, its cards, the sidebar and the heading's pill.
TEST_F(SettingsPageWindowTest, ALanguageChangeReRendersTheWholeWindowAtOnce) {
    open();
    ASSERT_NE(driver.control(QStringLiteral("Games"), "title"), nullptr);
    ASSERT_NE(driver.control(QStringLiteral("Export…")), nullptr);
    pick("appLanguagePicker", 2);

    EXPECT_EQ(AppLanguages::saved(), AppLanguage::hungarian);
    // The sidebar and the status card.
    EXPECT_NE(driver.control(QStringLiteral("Játékok"), "title"), nullptr);
    EXPECT_EQ(driver.control(QStringLiteral("Games"), "title"), nullptr);
    EXPECT_EQ(driver.shell().sidebarStatusText(), QStringLiteral("Beépített konzol"));
    // The page's own texts, its cards' model texts and their view texts.
    EXPECT_NE(driver.control(QStringLiteral("Újraellenőrzés")), nullptr);
    EXPECT_NE(driver.control(QStringLiteral("Alkalmazásadatok")), nullptr);
    EXPECT_NE(driver.control(L(QStringLiteral("setup.open"))), nullptr);
    EXPECT_NE(driver.control(L(QStringLiteral("transfer.export"))), nullptr);
    EXPECT_EQ(driver.control(QStringLiteral("Export…")), nullptr);
    EXPECT_EQ(named("appLanguagePicker")->property("currentIndex").toInt(), 2);
}

TEST_F(SettingsPageWindowTest, TheAssistanceCardComesAndGoesWithTheIssueAndItsSettingsButtonStays) {
    open();
    EXPECT_EQ(named("settingsAssistanceCard"), nullptr);
    ScriptedGamesModel::State next = driver.games.state;
    next.issue = LaunchIssue::steam;
    driver.games.apply(next);
    driver.modelReports();
    QQuickItem* card = named("settingsAssistanceCard");
    ASSERT_NE(card, nullptr);

    QQuickItem* settings = driver.control(L(QStringLiteral("Beállítások")), "text", card);
    ASSERT_NE(settings, nullptr);
    driver.click(settings);
    EXPECT_EQ(driver.shell().page(), LauncherPage::settings);
    EXPECT_NE(named("settingsAssistanceCard"), nullptr);

    next.issue = std::nullopt;
    driver.games.apply(next);
    driver.modelReports();
    EXPECT_EQ(named("settingsAssistanceCard"), nullptr);
}

// The folder box shows the game folder as it is now: a folder chosen, reset
// or gone after a game or bottle change shows at once, and so does its
// absence.
TEST_F(SettingsPageWindowTest, TheFolderBoxFollowsTheGameFolder) {
    open();
    const auto shown = [&] {
        QQuickItem* box = named("gameFolderText");
        return box ? box->property("text").toString() : QStringLiteral("(no box)");
    };
    for (const QString& folder :
         {QStringLiteral("/Games/ETS2"), QString(), QStringLiteral("/Volumes/Other/ETS2")}) {
        SCOPED_TRACE(folder.toStdString());
        ScriptedGamesModel::State next = driver.games.state;
        next.gameDirectory = folder;
        driver.games.apply(next);
        driver.modelReports();
        EXPECT_EQ(shown(), folder.isEmpty() ? L(QStringLiteral("Nincs kiválasztva")) : folder);
    }
}

// The model gives new readiness rows, each with a new id, at every reading; with the game folder
// changed and the rows saying what they said, the window keeps the rows it shows. A row that
// says something new shows it.
TEST_F(SettingsPageWindowTest, ReadinessRowsThatSayTheSameStayTheRowsShown) {
    open();
    const auto rows = [&] {
        QList<QPointer<QQuickItem>> found;
        if (QQuickItem* column = named("checkRows")) {
            for (QQuickItem* child : column->childItems())
                found << child;
        }
        return found;
    };
    const auto fresh = [](const QList<EnvironmentCheck>& checks) {
        QList<EnvironmentCheck> again;
        for (const EnvironmentCheck& check : checks)
            again << EnvironmentCheck(check.title(), check.detail(), check.ok());
        return again;
    };
    // Rows a list let go are deleted later; a frame shows what the window holds then.
    const auto drawn = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        driver.picture();
    };
    const QList<QPointer<QQuickItem>> before = rows();
    ASSERT_GE(before.size(), 5);

    ScriptedGamesModel::State next = driver.games.state;
    next.gameDirectory = QStringLiteral("/Games/ETS2");
    next.checks = fresh(next.checks);
    driver.games.apply(next);
    drawn();
    EXPECT_EQ(rows(), before);

    next.checks = fresh(next.checks);
    next.checks[3] = EnvironmentCheck(next.checks[3].title(), QStringLiteral("found"), true);
    driver.games.apply(next);
    drawn();
    const QList<QQuickItem*> found =
        driver.items([](QQuickItem* item) { return item->property("text").toString() == "found"; });
    EXPECT_EQ(found.size(), 1) << "the changed row shows what it says now";
}

// A long game folder is read in the box's two lines as it is written: its
// lines break after separators, never inside a folder's name, and a path too
// long for them keeps its beginning and its end.
TEST_F(SettingsPageWindowTest, ALongGameFolderBreaksAfterItsSeparatorsWithinTwoLines) {
    open();
    for (const QString& folder :
         {QStringLiteral("/Users/me/Games/Steam/steamapps/common/American Truck Simulator"),
          QStringLiteral("/Users/me/Library/Application Support/CrossOver/Bottles/Steam/drive_c/"
                         "Program Files (x86)/Steam/steamapps/common/American Truck Simulator")}) {
        SCOPED_TRACE(folder.toStdString());
        ScriptedGamesModel::State next = driver.games.state;
        next.gameDirectory = folder;
        driver.games.apply(next);
        driver.modelReports();
        driver.picture();
        QQuickItem* box = named("gameFolderText");
        ASSERT_NE(box, nullptr);
        const QStringList lines = box->property("text").toString().split(QLatin1Char('\n'));
        ASSERT_LE(lines.size(), 2);
        EXPECT_EQ(box->property("lineCount").toInt(), lines.size())
            << "a line wraps inside a name: " << box->property("text").toString().toStdString();
        EXPECT_TRUE(folder.startsWith(lines.constFirst()));
        if (lines.size() == 2) {
            EXPECT_TRUE(lines.constFirst().endsWith(QLatin1Char('/')));
            QString last = lines.constLast();
            if (last.startsWith(QStringLiteral("…")))
                last = last.mid(1);
            EXPECT_TRUE(last.startsWith(QLatin1Char('/')) || lines.join(QString()) == folder)
                << last.toStdString();
            EXPECT_TRUE(folder.endsWith(last));
        }
    }
}

TEST_F(SettingsPageWindowTest, TheBottlePickerListsSameNamedBottlesApartAndOffersNoBottleAlone) {
    open();
    setBottles({}, QString());
    QQuickItem* picker = named("bottlePicker");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->property("model").toList().size(), 1);
    EXPECT_EQ(picker->property("currentIndex").toInt(), 0);

    setBottles({"/Users/me/Steam", "/Volumes/Games/Steam"}, "/Users/me/Steam");
    EXPECT_EQ(picker->property("model").toList().size(), 2);
    pick("bottlePicker", 1);
    EXPECT_EQ(driver.games.state.selectedBottlePath, "/Volumes/Games/Steam");
    EXPECT_EQ(picker->property("currentIndex").toInt(), 1);
}

// Browse… finds a folder without cxbottle.conf: the page says so under the bottle picker
// until a bottle is selected.
TEST_F(SettingsPageWindowTest, AFolderThatIsNoBottleIsRefusedWhereItWasChosen) {
    open();
    setBottles({"/b/One", "/b/Two"}, "/b/One");
    const auto launcher = driver.model.answer;
    driver.model.answer = [this, launcher](const QString& call) {
        if (call != QLatin1String("chooseBottle"))
            return launcher(call);
        ScriptedGamesModel::State refused = driver.games.state;
        refused.refusedBottlePath = QStringLiteral("/Users/me/Downloads");
        driver.games.apply(refused);
    };
    EXPECT_EQ(named("bottleRefusal"), nullptr);

    clickNamed("chooseBottle");
    QQuickItem* refusal = named("bottleRefusal");
    ASSERT_NE(refusal, nullptr) << "the page says nothing of the refused folder";
    EXPECT_EQ(refusal->property("text").toString(),
              "“Downloads” is not a CrossOver bottle: it holds no cxbottle.conf. Choose the "
              "bottle’s own folder, the one with cxbottle.conf in it.");
    EXPECT_EQ(driver.games.state.selectedBottlePath, "/b/One");

    pick("bottlePicker", 1);
    EXPECT_EQ(named("bottleRefusal"), nullptr);
}

TEST_F(SettingsPageWindowTest, TheMicrophoneButtonOpensTheSheetAndClosingItLaunchesNothing) {
    open();
    clickNamed("openMicrophone");
    ASSERT_TRUE(driver.shell().showMicrophoneIntro());
    EXPECT_FALSE(driver.shell().launchAfterPermission());
    driver.press(Qt::Key_Escape);
    EXPECT_FALSE(driver.shell().showMicrophoneIntro());
    EXPECT_FALSE(driver.model.calls.contains("launchHaulnet"));
    EXPECT_EQ(driver.shell().page(), LauncherPage::settings);
}

// The import's confirmation is a sheet in front: the page's keys wait, and
// it goes by its cancel button, by Escape and by the import itself.
TEST_F(SettingsPageWindowTest, TheImportConfirmationComesInFrontAndGoesByCancelOrByTheImport) {
    open();
    prepareTransfer();
    struct Case {
        const char* name;
        std::function<void()> close;
        bool imported;
    };
    const std::vector<Case> cases = {
        {"cancel", [&] { clickText(L(QStringLiteral("common.cancel"))); }, false},
        {"escape", [&] { driver.press(Qt::Key_Escape); }, false},
        {"import", [&] { clickNamed("alertConfirm"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver.settings->calls.clear();
        driver.settings->imported.reset();
        driver.panels.answer = importFile();
        clickNamed("importSettings");
        ASSERT_NE(named("importConfirmation"), nullptr);
        const QString message = named("importConfirmation")->property("message").toString();
        EXPECT_TRUE(message.contains(L(QStringLiteral("transfer.missing"))))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Euro Truck Simulator 2: ") +
                                     L(QStringLiteral("CrossOver-palack"))));
        // The page's keys wait for it.
        driver.press(Qt::Key_1, Qt::ControlModifier);
        EXPECT_EQ(driver.shell().page(), LauncherPage::settings);

        c.close();
        EXPECT_EQ(named("importConfirmation"), nullptr);
        EXPECT_EQ(driver.settings->imported.has_value(), c.imported);
        driver.press(Qt::Key_1, Qt::ControlModifier);
        EXPECT_EQ(driver.shell().page(), LauncherPage::games);
        driver.shell().setPage(LauncherPage::settings);
    }
    EXPECT_EQ(named("transferResult")->property("text").toString(),
              L(QStringLiteral("transfer.applied.missing")));
}

// A double click on Export or Import: the second click comes while the
// panel of the first is still open, and opens no second panel; after an
// import the confirmation in front takes it.
TEST_F(SettingsPageWindowTest, ADoubleClickOnExportOrImportOpensOnePanel) {
    open();
    prepareTransfer();
    for (const char* button : {"exportSettings", "importSettings"}) {
        SCOPED_TRACE(button);
        driver.panels.titles.clear();
        driver.panels.answer = std::string(button) == "exportSettings"
                                   ? files.filePath(QStringLiteral("out.json"))
                                   : importFile();
        QQuickItem* item = named(button);
        ASSERT_NE(item, nullptr);
        const QPoint at = driver.placeOf(item).center();
        driver.panels.whileOpen = [&] {
            driver.panels.whileOpen = nullptr;
            driver.clickAt(at);
        };
        driver.clickAt(at);
        EXPECT_EQ(driver.panels.titles.size(), 1) << driver.panels.titles.join(", ").toStdString();

        if (named("importConfirmation"))
            clickText(L(QStringLiteral("common.cancel")));
    }

    // A panel that answers at once: the import's confirmation is in front
    // by the second click, and takes it.
    driver.panels.titles.clear();
    driver.panels.answer = importFile();
    driver.doubleClick(named("importSettings"));
    EXPECT_EQ(driver.panels.titles.size(), 1);
    EXPECT_NE(named("importConfirmation"), nullptr);
}

} // namespace
} // namespace hn
