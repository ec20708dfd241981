// Every sheet place of the main window brought up as a user brings it up,
// then walked with Tab and Shift+Tab: the keyboard focus goes round the
// sheet's own controls and never reaches the sidebar, the page or a sheet
// beneath, and a click on a control behind it does nothing.
#include "engine/l10n/L.h"
#include "ui/support/MainWindowDriver.h"
#include "ui/support/SettingsFile.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/reports/ReportsViews.h"

#include <QPromise>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace hn {
namespace {

using test::MainWindowDriver;

class SheetFocusWindowTest;

struct SheetCase {
    const char* name;
    // Opens the window and brings the sheet up.
    std::function<void(SheetFocusWindowTest&)> bringUp;
};

void PrintTo(const SheetCase& each, std::ostream* out) {
    *out << each.name;
}

class SheetFocusWindowTest : public ::testing::TestWithParam<SheetCase> {
public:
    void SetUp() override { test::uiTestApp(); }

    void open() { ASSERT_TRUE(driver.open()); }
    void click(QQuickItem* item, const QString& what) {
        ASSERT_NE(item, nullptr) << "no control " << what.toStdString();
        driver.click(item);
    }
    void clickText(const char* key) {
        click(driver.control(L(QString::fromUtf8(key))), QString::fromUtf8(key));
    }
    void clickNamed(const char* name) {
        click(driver.named(QString::fromLatin1(name)), QString::fromLatin1(name));
    }
    void launch(MainWindowDriver::LaunchOutcome outcome) {
        driver.nextLaunch = outcome;
        clickNamed("launchButton");
    }
    // An attempt that failed, with its report captured.
    // A settings file to import, naming no folder of this machine.
    QString importFile() {
        driver.settings->dataDirectory = files.filePath(QStringLiteral("data"));
        const QString path =
            test::writeSettingsFile(files.filePath(QStringLiteral("import.json")), GameProfile());
        EXPECT_FALSE(path.isEmpty());
        return path;
    }

    // The sheet in front: the shown sheet place drawn over the others (the
    // places are siblings: the highest z, else the last of them).
    QQuickItem* sheetInFront() const {
        const QList<QQuickItem*> places = driver.items([](QQuickItem* item) {
            return item->objectName() == QLatin1String("sheetPlace") &&
                   test::driver_detail::shown(item);
        });
        QQuickItem* front = nullptr;
        for (QQuickItem* place : places) {
            if (!front || place->z() >= front->z())
                front = place;
        }
        return front;
    }
    // Presses `key` until the focus comes round to where the first press put
    // it; every press must leave it on a control of `sheet`.
    void expectFocusGoesRound(QQuickItem* sheet, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QList<QQuickItem*> visited;
        for (int press = 1; press <= 40; ++press) {
            driver.press(key, modifiers);
            QQuickItem* focused = driver.window().activeFocusItem();
            ASSERT_NE(focused, nullptr) << "no focus after press " << press;
            ASSERT_TRUE(sheet->isAncestorOf(focused))
                << "press " << press << " put the focus on a " << focused->metaObject()->className()
                << " behind the sheet";
            if (!visited.isEmpty() && focused == visited.constFirst())
                return;
            visited << focused;
        }
        FAIL() << "the focus never came round within the sheet";
    }

    MainWindowDriver driver;
    QTemporaryDir files;
    std::optional<QPromise<ReportDelivery::Receipt>> answer;
};

TEST_P(SheetFocusWindowTest, TabGoesRoundTheSheetOnlyAndNothingBehindItTakesAClick) {
    GetParam().bringUp(*this);
    if (HasFatalFailure())
        return;
    QQuickItem* sheet = sheetInFront();
    ASSERT_NE(sheet, nullptr) << "no sheet is shown";
    const LauncherPage page = driver.shell().page();
    driver.model.calls.clear();
    driver.games.calls.clear();

    expectFocusGoesRound(sheet, Qt::Key_Tab, Qt::NoModifier);
    expectFocusGoesRound(sheet, Qt::Key_Backtab, Qt::ShiftModifier);

    // The sidebar's console entry and the launch button, where they lie
    // under the sheet.
    const QString console = driver.shell().pages()[2].toMap().value("title").toString();
    QQuickItem* entry = driver.control(console, "title");
    ASSERT_NE(entry, nullptr);
    driver.click(entry);
    EXPECT_EQ(driver.shell().page(), page) << "a click behind the sheet switched the page";
    EXPECT_EQ(sheetInFront(), sheet);
    EXPECT_TRUE(driver.model.calls.isEmpty()) << driver.model.calls.join(' ').toStdString();
    EXPECT_TRUE(driver.games.calls.isEmpty()) << driver.games.calls.join(' ').toStdString();
}

const SheetCase kSheets[] = {
    {"CompatibilityPrompt",
     [](SheetFocusWindowTest& t) {
         t.open();
         t.launch(MainWindowDriver::LaunchOutcome::parks);
         ASSERT_TRUE(t.driver.shell().showCompatibilityPrompt());
     }},
    {"SetupWizard",
     [](SheetFocusWindowTest& t) {
         t.open();
         t.driver.showPage(LauncherPage::settings);
         t.clickNamed("setupButton");
         ASSERT_TRUE(t.driver.shell().showSetup());
     }},
    {"Diagnostics",
     [](SheetFocusWindowTest& t) {
         t.open();
         t.launch(MainWindowDriver::LaunchOutcome::fails);
         t.clickText("diagnostics.open");
         ASSERT_TRUE(t.driver.shell().showDiagnostics());
     }},
    {"MicrophoneOnboarding",
     [](SheetFocusWindowTest& t) {
         t.driver.microphone.setStatus(MicrophoneAuthorization::denied);
         t.open();
         t.launch(MainWindowDriver::LaunchOutcome::starts);
         ASSERT_TRUE(t.driver.shell().showMicrophoneIntro());
     }},
    {"BetaConfirmation",
     [](SheetFocusWindowTest& t) {
         t.open();
         t.driver.showPage(LauncherPage::updates);
         ASSERT_TRUE(t.driver.pick(t.driver.named(QStringLiteral("channelPicker")), 1));
         ASSERT_NE(t.driver.named(QStringLiteral("enableBeta")), nullptr);
     }},
    {"ImportConfirmation",
     [](SheetFocusWindowTest& t) {
         t.open();
         t.driver.showPage(LauncherPage::settings);
         t.driver.panels.answer = t.importFile();
         t.clickNamed("importSettings");
         ASSERT_NE(t.driver.named(QStringLiteral("importConfirmation")), nullptr);
     }},
    {"FailureReport",
     [](SheetFocusWindowTest& t) {
         t.driver.recordFailedAttempt();
         t.open();
         t.clickText("report.last");
         ASSERT_NE(t.driver.named(QStringLiteral("reportSend")), nullptr);
     }},
    {"SendConfirmationOverTheReport",
     [](SheetFocusWindowTest& t) {
         t.driver.recordFailedAttempt();
         t.driver.reportSender = {
             .enabled = true,
             .recipient = QStringLiteral("reports@haulnet.example"),
             .send =
                 [&t](const QUuid&, const QString&) {
                     t.answer.emplace();
                     t.answer->start();
                     return t.answer->future();
                 },
         };
         t.open();
         t.clickText("report.last");
         t.clickNamed("consentOption");
         t.clickNamed("reportSend");
         ASSERT_NE(t.driver.named(QStringLiteral("alertConfirm")), nullptr);
     }},
    {"ClearConfirmation",
     [](SheetFocusWindowTest& t) {
         t.driver.recordFailedAttempt();
         t.open();
         t.clickText("activity.clear");
         ASSERT_TRUE(t.driver.reports().activity()->confirmingClear());
     }},
};

INSTANTIATE_TEST_SUITE_P(EverySheetPlace, SheetFocusWindowTest, ::testing::ValuesIn(kSheets),
                         [](const ::testing::TestParamInfo<SheetCase>& info) {
                             return std::string(info.param.name);
                         });

// A version check that ends while a report sheet is up: its prompt comes in
// front of that sheet, though its place is declared first. It takes the
// keyboard and the clicks; Escape cancels the launch it asks about, and the
// sheet below has the keyboard again.
class APromptOverASheet : public SheetFocusWindowTest {
protected:
    // The shown sheet place other than `below`.
    QQuickItem* otherSheet(QQuickItem* below) const {
        const QList<QQuickItem*> places = driver.items([&](QQuickItem* item) {
            return item->objectName() == QLatin1String("sheetPlace") && item != below &&
                   test::driver_detail::shown(item);
        });
        return places.size() == 1 ? places.constFirst() : nullptr;
    }
    QQuickItem* promptArrives(QQuickItem* below) {
        driver.setPending(true);
        EXPECT_TRUE(driver.shell().showCompatibilityPrompt());
        return otherSheet(below);
    }
};

TEST_P(APromptOverASheet, ComesInFrontAndHandsTheKeyboardBackWhenItGoes) {
    GetParam().bringUp(*this);
    if (HasFatalFailure())
        return;
    QQuickItem* below = sheetInFront();
    ASSERT_NE(below, nullptr) << "no sheet is shown";

    QQuickItem* prompt = promptArrives(below);
    ASSERT_NE(prompt, nullptr) << "the prompt did not come up";
    expectFocusGoesRound(prompt, Qt::Key_Tab, Qt::NoModifier);
    if (HasFatalFailure())
        return;
    driver.model.calls.clear();
    driver.press(Qt::Key_Escape);
    EXPECT_TRUE(driver.model.calls.join(' ').contains(QStringLiteral("cancelCompatibilityLaunch")))
        << driver.model.calls.join(' ').toStdString();
    EXPECT_FALSE(driver.shell().showCompatibilityPrompt());
    ASSERT_EQ(sheetInFront(), below) << "Escape closed the sheet below";
    QQuickItem* focused = driver.window().activeFocusItem();
    EXPECT_TRUE(focused && below->isAncestorOf(focused)) << "the sheet below lost the keyboard";
    expectFocusGoesRound(below, Qt::Key_Tab, Qt::NoModifier);
    if (HasFatalFailure())
        return;

    // Drawn on top: a click on its button reaches it.
    prompt = promptArrives(below);
    ASSERT_NE(prompt, nullptr);
    click(driver.control(L(QStringLiteral("common.cancel")), "text", prompt),
          QStringLiteral("the prompt's cancel button"));
    EXPECT_FALSE(driver.shell().showCompatibilityPrompt()) << "the click went to the sheet below";
    EXPECT_EQ(sheetInFront(), below);
}

const SheetCase& sheetCase(const char* name) {
    for (const SheetCase& each : kSheets) {
        if (std::string(each.name) == name)
            return each;
    }
    throw std::logic_error(std::string("no sheet case ") + name);
}

INSTANTIATE_TEST_SUITE_P(ReportSheets, APromptOverASheet,
                         ::testing::Values(sheetCase("FailureReport"), sheetCase("Diagnostics")),
                         [](const ::testing::TestParamInfo<SheetCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace hn
