// The support sheets in the whole window, driven with clicks as a user does:
// the diagnostics sheet from the assistance card, saved through the save
// panel, closed and opened again; the failure report from the activity card.
#include "engine/l10n/L.h"
#include "services/diagnostics/ArchiveReader.h"
#include "support/QtEventLoop.h"
#include "ui/support/MainWindowDriver.h"
#include "ui/support/UiTestApp.h"

#include <QPromise>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string_view>

namespace hn {
namespace {

using test::MainWindowDriver;

class SupportSheetsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::uiTestApp();
        driver.diagnostics.game = QStringLiteral("Euro Truck Simulator 2");
        driver.diagnostics.console = QStringLiteral("** INFO **  Checking mod files\n");
    }

    // A failed assertion ends only this helper: the failure is recorded and the calling test goes
    // on with its next line.
    void click(const QString& text) {
        QQuickItem* found = driver.control(text);
        ASSERT_NE(found, nullptr) << "no control shows " << text.toStdString();
        driver.click(found);
    }
    // A missing item reads as an empty string, so this can be polled before the item exists.
    // Checks for absence ask named() for nullptr instead.
    QString shownText(const char* name) {
        QQuickItem* item = driver.named(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QString();
    }
    // The assistance card's diagnostics button, after a launch that failed.
    void openDiagnostics() {
        // A failed launch brings the button up. When it is still there from an earlier call, the
        // sheet is reopened without a second launch.
        if (!driver.control(L(QStringLiteral("diagnostics.open")))) {
            driver.nextLaunch = MainWindowDriver::LaunchOutcome::fails;
            QQuickItem* launch = driver.named(QStringLiteral("launchButton"));
            ASSERT_NE(launch, nullptr);
            driver.click(launch);
        }
        click(L(QStringLiteral("diagnostics.open")));
        ASSERT_TRUE(driver.shell().showDiagnostics());
    }
    bool reportShown() {
        // The text may arrive after the sheet does. The line break in the prefix makes the whole
        // first line count.
        return test::spinUntil([&] {
            return shownText("diagnosticsPreview")
                .startsWith(QStringLiteral("Haulnet Mac Launcher diagnostics\n"));
        });
    }

    MainWindowDriver driver;
    QTemporaryDir files;
};

TEST_F(SupportSheetsWindowTest, DiagnosticsAreSavedClosedAndStartAfreshWhenOpenedAgain) {
    ASSERT_TRUE(driver.open());
    openDiagnostics();
    ASSERT_TRUE(reportShown());
    EXPECT_TRUE(shownText("diagnosticsPreview").contains(QStringLiteral("Checking mod files")));
    EXPECT_EQ(driver.named(QStringLiteral("diagnosticsResult")), nullptr);

    const QString archive = files.filePath(QStringLiteral("Haulnet-Diagnostics.zip"));
    driver.panels.answer = archive;
    QQuickItem* save = driver.named(QStringLiteral("diagnosticsSave"));
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isEnabled());
    driver.click(save);
    ASSERT_TRUE(test::spinUntil(
        [&] { return shownText("diagnosticsResult") == L(QStringLiteral("diagnostics.saved")); }));
    EXPECT_EQ(driver.panels.proposedNames, QStringList{QStringLiteral("Haulnet-Diagnostics.zip")});
    EXPECT_EQ(driver.workspace().revealed, QStringList{archive});
    // The saved member must equal the preview, so the user sends exactly what was shown.
    EXPECT_EQ(QString::fromUtf8(test::zipMember(archive, QStringLiteral("Diagnostics/report.txt"))),
              shownText("diagnosticsPreview"));

    click(L(QStringLiteral("tools.close")));
    EXPECT_FALSE(driver.shell().showDiagnostics());
    EXPECT_EQ(driver.named(QStringLiteral("diagnosticsPreview")), nullptr);

    // Changed while the sheet is closed: a sheet that kept its old report would never show this
    // line, and the wait below would fail.
    driver.diagnostics.console = QStringLiteral("** INFO **  The second look\n");
    openDiagnostics();
    EXPECT_EQ(driver.named(QStringLiteral("diagnosticsResult")), nullptr)
        << "a reopened sheet starts without the result line";
    ASSERT_TRUE(test::spinUntil(
        [&] { return shownText("diagnosticsPreview").contains(QStringLiteral("second look")); }));
    // Checked again now that the new report is in, since the first check ran before it was.
    EXPECT_EQ(driver.named(QStringLiteral("diagnosticsResult")), nullptr);
    // Escape closes it as well.
    driver.press(Qt::Key_Escape);
    EXPECT_FALSE(driver.shell().showDiagnostics());
}

TEST_F(SupportSheetsWindowTest, AFailureReportIsConsentedConfirmedAndSentFromTheActivityCard) {
    // The attempt is begun, failed and captured before the window opens, so there is a report for
    // the activity card to offer.
    driver.activity.begin(GameKind::ets2);
    driver.activity.finish(LaunchStage::failed, QStringLiteral("steam"));
    driver.activity.capture(QStringLiteral("launch_failed"));
    std::optional<QPromise<ReportDelivery::Receipt>> answer;
    QStringList sent;
    driver.reportSender = {
        .enabled = true,
        .recipient = QStringLiteral("reports@haulnet.example"),
        .send =
            [&](const QUuid&, const QString& text) {
                sent << text;
                // The promise stays unfinished after the future is handed out, which holds the
                // sheet in its sending state until the test finishes it.
                answer.emplace();
                answer->start();
                return answer->future();
            },
    };
    ASSERT_TRUE(driver.open());

    click(L(QStringLiteral("report.last")));
    QQuickItem* send = driver.named(QStringLiteral("reportSend"));
    ASSERT_NE(send, nullptr) << "the sheet is shown";
    EXPECT_FALSE(send->isEnabled()) << "no consent yet";
    QQuickItem* consent = driver.named(QStringLiteral("consentOption"));
    ASSERT_NE(consent, nullptr);
    driver.click(consent);
    ASSERT_TRUE(send->isEnabled());
    driver.click(send);
    // The confirmation over the sheet.
    QQuickItem* confirm = driver.named(QStringLiteral("alertConfirm"));
    ASSERT_NE(confirm, nullptr);
    driver.click(confirm);
    ASSERT_EQ(sent.size(), 1);
    // Nothing was edited, so the text sent is the captured one, unchanged.
    EXPECT_EQ(sent.constFirst(), driver.activity.failure()->text);
    // While it is sent, neither the close button nor Escape ends the sheet.
    click(L(QStringLiteral("tools.close")));
    driver.press(Qt::Key_Escape);
    EXPECT_NE(driver.named(QStringLiteral("reportSend")), nullptr);

    // The result goes in before finish(), because a finished promise takes no more results.
    answer->addResult(
        ReportDelivery::Receipt{QStringLiteral("accepted"), driver.activity.failure()->id});
    answer->finish();
    // QUuid writes lower-case digits, while the result line shows the id in capitals and without
    // braces.
    const QString id = driver.activity.failure()->id.toString(QUuid::WithoutBraces).toUpper();
    const QString result = L(QStringLiteral("report.sent"), id);
    ASSERT_TRUE(test::spinUntil([&] {
        return !driver
                    .items([&](QQuickItem* item) {
                        return item->property("text") == result && test::driver_detail::shown(item);
                    })
                    .isEmpty();
    })) << "the result line names the sent report";
    click(L(QStringLiteral("tools.close")));
    EXPECT_EQ(driver.named(QStringLiteral("reportSend")), nullptr);
}

// The report's text is a field of the sheet: Tab and Shift+Tab reach it and
// leave it again without writing a tab into the report, and a click below
// its last line puts the cursor at its end.
TEST_F(SupportSheetsWindowTest, TheReportTextIsReachedByTabAndByAClickAnywhereInItsBox) {
    driver.activity.begin(GameKind::ets2);
    driver.activity.finish(LaunchStage::failed, QStringLiteral("steam"));
    driver.activity.capture(QStringLiteral("launch_failed"));
    ASSERT_TRUE(driver.open());
    click(L(QStringLiteral("report.last")));
    QQuickItem* editor = driver.named(QStringLiteral("reportEditor"));
    QQuickItem* box = driver.named(QStringLiteral("reportBox"));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(box, nullptr);
    const auto focused = [&] { return driver.window().activeFocusItem(); };

    // Where the focus starts is not assumed: up to eight presses may be needed, and none if the
    // editor already has it.
    for (int press = 0; press < 8 && focused() != editor; ++press)
        driver.press(Qt::Key_Tab);
    ASSERT_EQ(focused(), editor) << "Tab never reaches the report";
    const QString text = editor->property("text").toString();
    driver.press(Qt::Key_Tab);
    EXPECT_NE(focused(), editor);
    driver.press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(focused(), editor) << "Shift+Tab comes back to the report";
    driver.press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(focused(), editor);
    EXPECT_EQ(editor->property("text").toString(), text) << "a tab went into the report";

    // A short report leaves most of the box below its last line.
    driver.click(editor);
    // Selecting everything first makes the typed letters replace the report rather than add to it.
    driver.press(Qt::Key_A, Qt::ControlModifier);
    // The string_view leaves out the literal's closing null, which a loop over the literal itself
    // would send as a sixth key.
    for (const char letter : std::string_view("short"))
        QTest::keyClick(&driver.window(), letter);
    // The focus must leave the editor first, or the click below would prove nothing.
    driver.press(Qt::Key_Tab);
    ASSERT_NE(focused(), editor);
    const QRect place = driver.placeOf(box);
    // Eight pixels above the box's last row: for a box with top 100 and height 200, bottom() is
    // 299 and the click lands at 291.
    driver.clickAt(QPoint(place.center().x(), place.bottom() - 8));
    EXPECT_EQ(focused(), editor) << "a click below the text does nothing";
    // "short" has five letters, so position 5 is the end of the text.
    EXPECT_EQ(editor->property("cursorPosition").toInt(), 5);
}

} // namespace
} // namespace hn
