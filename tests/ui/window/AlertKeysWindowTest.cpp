// The window's alerts answered from the keyboard, as a user does who reads
// the question and presses Return: it presses the default button (the one
// that goes on, or Cancel where going on destroys something), and a button
// the user tabbed to takes Return itself.
#include "engine/l10n/L.h"
#include "ui/support/MainWindowDriver.h"
#include "ui/support/SettingsFile.h"
#include "ui/support/UiTestApp.h"

#include <QPromise>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace hn {
namespace {

using test::MainWindowDriver;

// Each row of a table brings up one alert, answers it with key presses and checks the effect, and
// a single parameterised test body runs them all. The fixture holds the driven window and the
// helpers the rows share. It is declared ahead because a row's functions take it by reference,
// while the fixture itself is built on the row type.
class AlertKeysWindowTest;

struct AlertCase {
    const char* name;
    // Opens the window and brings the alert up.
    std::function<void(AlertKeysWindowTest&)> bringUp;
    // The keys the user presses.
    std::function<void(MainWindowDriver&)> answer;
    // What the answer did.
    std::function<void(AlertKeysWindowTest&)> expect;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AlertCase. Without it a failure would print the row as raw bytes.
void PrintTo(const AlertCase& each, std::ostream* out) {
    *out << each.name;
}

class AlertKeysWindowTest : public ::testing::TestWithParam<AlertCase> {
public:
    void SetUp() override { test::uiTestApp(); }

    // A failed ASSERT leaves only this helper and the caller runs on, so a missing control is
    // recorded here and acted on in the test body.
    void clickNamed(const char* name) {
        QQuickItem* item = driver.named(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << "no control " << name;
        driver.click(item);
    }
    // Looks the control up by its translated text, so a row names the key and not the wording of
    // one language.
    void clickText(const char* key) {
        QQuickItem* item = driver.control(L(QString::fromUtf8(key)));
        ASSERT_NE(item, nullptr) << "no control " << key;
        driver.click(item);
    }
    void bringUpImport() {
        ASSERT_TRUE(driver.open());
        driver.showPage(LauncherPage::settings);
        driver.settings->dataDirectory = files.filePath(QStringLiteral("data"));
        // The chosen file has to be set before the click, as the confirmation is expected right
        // after it.
        driver.panels.answer =
            test::writeSettingsFile(files.filePath(QStringLiteral("import.json")), GameProfile());
        clickNamed("importSettings");
        ASSERT_NE(driver.named(QStringLiteral("importConfirmation")), nullptr);
    }
    // The activity card of an attempt that failed, its report captured.
    void openWithFailedAttempt() {
        driver.recordFailedAttempt();
        driver.reportSender = {
            .enabled = true,
            .recipient = QStringLiteral("reports@haulnet.example"),
            .send =
                [this](const QUuid&, const QString& text) {
                    sent << text;
                    // Each send gets a fresh promise that is started but not finished here, so the
                    // report stays under way while the row checks its results.
                    answer.emplace();
                    answer->start();
                    return answer->future();
                },
        };
        ASSERT_TRUE(driver.open());
    }
    // Looks for any sheet on show, whichever alert it belongs to.
    bool alertShown() const {
        return !driver
                    .items([](QQuickItem* item) {
                        return item->objectName() == QLatin1String("sheetPlace") &&
                               test::driver_detail::shown(item);
                    })
                    .isEmpty();
    }

    MainWindowDriver driver;
    QTemporaryDir files;
    QStringList sent;
    // Empty until the first send. Declared after the driver, so it is destroyed before it.
    std::optional<QPromise<ReportDelivery::Receipt>> answer;
};

TEST_P(AlertKeysWindowTest, ReturnPressesTheDefaultButtonOrTheFocusedOne) {
    GetParam().bringUp(*this);
    // Without this stop, the keys would go to a window whose alert never came up.
    if (HasFatalFailure())
        return;
    GetParam().answer(driver);
    GetParam().expect(*this);
}

void pressReturn(MainWindowDriver& driver) {
    driver.press(Qt::Key_Return);
}

// Names must be unique and hold only letters, digits and underscores, since they become the test
// names.
const AlertCase kAlerts[] = {
    {"ImportAppliesTheFile", [](AlertKeysWindowTest& t) { t.bringUpImport(); }, pressReturn,
     [](AlertKeysWindowTest& t) {
         EXPECT_EQ(t.driver.named(QStringLiteral("importConfirmation")), nullptr);
         EXPECT_TRUE(t.driver.settings->imported.has_value());
     }},
    {"ImportWithCancelFocusedImportsNothing", [](AlertKeysWindowTest& t) { t.bringUpImport(); },
     [](MainWindowDriver& driver) {
         // One Tab from the opening focus must land on Cancel. The text is checked before the key
         // press, so a changed tab order fails here and not as a puzzling import.
         driver.press(Qt::Key_Tab);
         QQuickItem* focused = driver.window().activeFocusItem();
         ASSERT_NE(focused, nullptr);
         ASSERT_EQ(focused->property("text").toString(), L(QStringLiteral("common.cancel")));
         // Qt::Key_Enter is the keypad's key, distinct from Qt::Key_Return, so this row covers
         // that one too.
         driver.press(Qt::Key_Enter);
     },
     [](AlertKeysWindowTest& t) {
         EXPECT_EQ(t.driver.named(QStringLiteral("importConfirmation")), nullptr);
         EXPECT_FALSE(t.driver.settings->imported.has_value());
     }},
    {"SendSendsTheReport",
     [](AlertKeysWindowTest& t) {
         t.openWithFailedAttempt();
         t.clickText("report.last");
         // Consent is given before the send button is pressed, and that press only raises the
         // alert.
         t.clickNamed("consentOption");
         t.clickNamed("reportSend");
         ASSERT_NE(t.driver.named(QStringLiteral("alertConfirm")), nullptr);
     },
     pressReturn,
     [](AlertKeysWindowTest& t) {
         // Exactly one report: a Return handled twice would make it 2.
         EXPECT_EQ(t.sent.size(), 1);
         EXPECT_EQ(t.driver.named(QStringLiteral("alertConfirm")), nullptr);
     }},
    {"ClearKeepsTheActivity",
     [](AlertKeysWindowTest& t) {
         t.openWithFailedAttempt();
         t.clickText("activity.clear");
         ASSERT_TRUE(t.driver.reports().activity()->confirmingClear());
     },
     pressReturn,
     [](AlertKeysWindowTest& t) {
         EXPECT_FALSE(t.driver.reports().activity()->confirmingClear());
         EXPECT_FALSE(t.alertShown());
         // The recorded failure is what a clear would have removed, so its presence shows that
         // Return chose Cancel.
         EXPECT_TRUE(t.driver.activity.failure().has_value()) << "Return cleared the activity";
     }},
    {"BetaSwitchesTheChannel",
     [](AlertKeysWindowTest& t) {
         // Replaced before the window opens, so the updates page starts on the scripted state.
         t.driver.updateEngine = std::make_shared<ScriptedEngineState>();
         ASSERT_TRUE(t.driver.open());
         t.driver.showPage(LauncherPage::updates);
         ASSERT_TRUE(t.driver.pick(t.driver.named(QStringLiteral("channelPicker")), 1));
         ASSERT_NE(t.driver.named(QStringLiteral("enableBeta")), nullptr);
     },
     pressReturn,
     [](AlertKeysWindowTest& t) {
         EXPECT_EQ(t.driver.named(QStringLiteral("enableBeta")), nullptr);
         QQuickItem* picker = t.driver.named(QStringLiteral("channelPicker"));
         ASSERT_NE(picker, nullptr);
         // Index 1 is the entry picked before the alert, so the picker must not have fallen back
         // to 0.
         EXPECT_EQ(picker->property("currentIndex").toInt(), 1) << "the beta channel is chosen";
     }},
};

INSTANTIATE_TEST_SUITE_P(EveryAlert, AlertKeysWindowTest, ::testing::ValuesIn(kAlerts),
                         [](const ::testing::TestParamInfo<AlertCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace hn
