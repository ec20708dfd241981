/*
 * Runs the launcher's QML views over fakes and scripted models and fails when Qt reports a warning
 * while they load, run or are drawn. One test drives the whole window through its pages, sheets
 * and setup steps, one puts the view files one by one into a generated host window, and one
 * compares the view files with what the module contains. The pattern is to change a model, let the
 * event loop settle, then draw or check, because bindings and newly made items take effect over
 * several events. The tree checks see just the items that exist when they are called, so they run
 * once the views are up.
 */
#include "engine/session/SessionActivity.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/fakes/FakeAppShell.h"
#include "platform/fakes/FakeMicrophoneAccess.h"
#include "platform/fakes/FakePanels.h"
#include "platform/fakes/FakeWorkspace.h"
#include "ui/app/LauncherApp.h"
#include "ui/app/NotificationCenter.h"
#include "ui/app/UiRuntime.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/fixtures/games/ScriptedGamesModel.h"
#include "ui/fixtures/servers/ScriptedServerList.h"
#include "ui/fixtures/settings/ScriptedSettingsModel.h"
#include "ui/support/UiTestApp.h"
#include "ui/support/ViewSources.h"
#include "ui/viewmodels/ConsolePageModel.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/games/GamesViews.h"
#include "ui/viewmodels/reports/ActivityPanelModel.h"
#include "ui/viewmodels/reports/FailureReportModel.h"
#include "ui/viewmodels/reports/ReportsViews.h"
#include "ui/viewmodels/servers/ServerViews.h"
#include "ui/viewmodels/settings/SettingsViews.h"
#include "ui/viewmodels/setup/SetupWizardModel.h"
#include "ui/viewmodels/updates/MaintenanceModel.h"
#include "ui/viewmodels/updates/UpdateCenterModel.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace hn {
namespace {

// Collects every warning Qt reports while a view loads and runs.
class WarningRecorder {
public:
    // The list is static and outlives a recorder, so it is emptied here for a fresh start.
    // Recorders must not overlap: a second one would wipe what the first has gathered.
    WarningRecorder() {
        s_messages.clear();
        m_previous = qInstallMessageHandler(&WarningRecorder::record);
    }
    // Puts the earlier handler back, so messages after this scope go where they went before.
    ~WarningRecorder() { qInstallMessageHandler(m_previous); }

    static QStringList messages() { return s_messages; }

private:
    // Qt takes a plain function pointer with no user data as its handler, which is why this method
    // and its list are static. Nothing is passed on to the previous handler, so a test has to
    // print the gathered messages itself when it fails.
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtDebugMsg || type == QtInfoMsg)
            return;
        // The offscreen platform has no window manager; what it says about
        // that is no fault of a view.
        if (QByteArray(context.category ? context.category : "").startsWith("qt.qpa"))
            return;
        s_messages << text;
    }

    static inline QStringList s_messages;
    QtMessageHandler m_previous;
};

// Every Repeater that makes its items straight inside a Qt Quick layout. The
// layouts of Qt 6.4 go on using such an item after the Repeater destroyed
// it (the games page crashed when the assistance card went), so the views
// put a positioner between them; this finds one that does not, on every Qt.
QStringList repeatersInLayouts(QObject* root) {
    // A Repeater places its items in its own visual parent, so that parent decides whether they
    // land in a layout. The classes are matched by name because Qt keeps QQuickRepeater and
    // QQuickLayout in private headers.
    QStringList found;
    for (QObject* object : root->findChildren<QObject*>()) {
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item || !item->inherits("QQuickRepeater") || !item->parentItem())
            continue;
        if (item->parentItem()->inherits("QQuickLayout")) {
            // The context's base URL is the file the Repeater was written in, which gives entries
            // such as "X.qml: a Repeater in a QQuickRowLayout". An item made outside QML has no
            // context and is listed under "?".
            const QQmlContext* context = qmlContext(item);
            found << (context ? context->baseUrl().fileName() : QStringLiteral("?")) +
                         QStringLiteral(": a Repeater in a ") +
                         QString::fromLatin1(item->parentItem()->metaObject()->className());
        }
    }
    return found;
}

// Every text item that would read markup in what it shows. Server names,
// the feed's version and imported paths reach the views, and a text in
// automatic format reads `<img src=...>` in them as rich text and fetches
// the image; so every Text and TextEdit shows plain text. The release notes
// alone are Markdown: they come from the bundle's own files.
QStringList markupTexts(QObject* root) {
    // An item can be reached both as a QObject descendant and as a visual child. The set keeps it
    // from being visited twice and stops the recursion there.
    QSet<QQuickItem*> items;
    // A std::function rather than auto, since the lambda has to call itself by name.
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (!item || items.contains(item))
            return;
        items.insert(item);
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    // Both trees are walked because they differ: an item may have a visual parent without being
    // among that parent's QObject children, and findChildren alone would miss it.
    for (QQuickItem* item : root->findChildren<QQuickItem*>())
        collect(item);
    // A window is not an item itself; its visual tree starts at the content item.
    if (auto* window = qobject_cast<QQuickWindow*>(root))
        collect(window->contentItem());
    QStringList found;
    // as_const keeps the loop from detaching, and so copying, the shared set.
    for (QQuickItem* item : std::as_const(items)) {
        if (!item->inherits("QQuickText") && !item->inherits("QQuickTextEdit"))
            continue;
        // Read through the property system, as the text classes are private too. A Text that sets
        // no format has AutoText, which is 2, so it is reported as "a text in format 2"; PlainText
        // is 0 and passes.
        const int format = item->property("textFormat").toInt();
        const QQmlContext* context = qmlContext(item);
        const QString file = context ? context->baseUrl().fileName() : QStringLiteral("?");
        const bool plain = format == Qt::PlainText;
        // Both halves must hold: Markdown in another file is reported, and so is rich or automatic
        // text in ReleaseNotesCard.qml.
        const bool notes =
            format == Qt::MarkdownText && file == QLatin1String("ReleaseNotesCard.qml");
        if (!plain && !notes)
            found << file + QStringLiteral(": a text in format ") + QString::number(format) +
                         QStringLiteral(" showing \"") + item->property("text").toString() +
                         QLatin1Char('"');
    }
    // A QSet has no fixed order; sorting keeps the failure text the same from run to run.
    found.sort();
    return found;
}

// Handling one event often posts the next, so a single round would leave work behind. It waits for
// no time to pass: a timer due later than these ten rounds does not fire here.
void settle() {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

class ViewLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A window cannot be made without a running Qt application object, so this comes before
        // the test body.
        test::uiTestApp();
        model.state.statusText = QStringLiteral("status");
        model.state.logText = QStringLiteral("line one\nline two\n");
    }

    ScriptedShellModel model;
    // Marks the setup as done, so the window starts on its pages and a test opens the setup itself
    // with setShowSetup.
    MemoryUserDefaults defaults{{{QStringLiteral("setupCompletedVersion"), 1}}};
    FakeAppShell shell;
    NotificationCenter center;
    ScriptedGamesModel games;
    FakeMicrophoneAccess microphoneAccess{MicrophoneAuthorization::authorized};
    FakeWorkspace workspace;
    ScriptedServerList servers;
    // Built from defaults, so it must stay declared below it: members are initialised in the order
    // of declaration.
    SessionActivity activity{defaults, {}};
    FakePanels panels;
};

// The whole window through every page and sheet state, rendered each time.
TEST_F(ViewLoadTest, MainWindowLoadsAndRunsEveryStateWithoutWarnings) {
    // Declared before the app, so it records from the first load on and is destroyed after the
    // app.
    WarningRecorder warnings;
    // The app reads this time and the microphone status below through lambdas that capture them by
    // reference. The test changes either by plain assignment, and both must outlive the app.
    std::chrono::steady_clock::time_point now{};
    MicrophoneStatus microphone = MicrophoneStatus::authorized;
    LauncherApp app({.model = model,
                     .shell = shell,
                     .defaults = defaults,
                     .microphone = [&] { return microphone; },
                     .center = center,
                     .games = games,
                     .microphoneAccess = microphoneAccess,
                     .workspace = workspace,
                     .activity = activity,
                     .panels = panels,
                     .settings = ScriptedSettingsModel::factory(),
                     .diagnosticsInputs = {},
                     .clock = [&] { return now; },
                     .servers = &servers});
    // Stops here on failure, because the root object taken next exists only once the window has
    // loaded; the recorded warnings say why it did not.
    ASSERT_TRUE(app.showMainWindow()) << warnings.messages().join(QLatin1Char('\n')).toStdString();
    auto* window = qobject_cast<QQuickWindow*>(app.engine()->rootObjects().constFirst());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(1120, 820));
    EXPECT_EQ(window->minimumSize(), QSize(1046, 760));
    // The window shows ContentView, which fills it.
    const QList<QQuickItem*> shown = window->contentItem()->childItems();
    ASSERT_EQ(shown.size(), 1);
    // Qt names the class of a QML type after its file plus a generated number, as in
    // ContentView_QMLTYPE_12, so only the start can be compared.
    EXPECT_TRUE(QString::fromLatin1(shown.constFirst()->metaObject()->className())
                    .startsWith(QLatin1String("ContentView_QMLTYPE")))
        << shown.constFirst()->metaObject()->className();
    settle();
    EXPECT_EQ(shown.constFirst()->size(), QSizeF(window->size()));

    ContentViewModel& shellModel = *app.window();
    // Grabbing makes the page really render, which brings out warnings that loading alone does
    // not. A null image means nothing was drawn.
    for (int page = 0; page < 5; ++page) {
        shellModel.setPageIndex(page);
        settle();
        EXPECT_FALSE(window->grabWindow().isNull());
    }
    // The window makes these sheets from their files when they open, so
    // their warnings come only now; each also goes again.
    activity.begin(GameKind::ets2);
    // The launch is begun, ended as failed and then captured, in this order, so that
    // openLastReport below has a report to open.
    activity.finish(LaunchStage::failed, QStringLiteral("steam"));
    activity.capture(QStringLiteral("launch_failed"));
    ActivityPanelModel& card = *app.reports()->activity();
    MaintenanceModel& maintenance = *app.updateCenter()->maintenance();
    // One row per sheet. The actions go through the view models, not through clicks, and capture
    // references to objects the app owns.
    const struct {
        const char* sheet;
        std::function<void()> open;
        std::function<void()> close;
    } sheets[] = {
        {"failure report", [&] { card.openLastReport(); }, [&] { card.report()->close(); }},
        {"beta question", [&] { maintenance.chooseChannel(1); },
         [&] { maintenance.dismissBetaConfirmation(); }},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.sheet);
        sheet.open();
        settle();
        EXPECT_TRUE(window->property("sheetShown").toBool());
        EXPECT_FALSE(window->grabWindow().isNull());
        sheet.close();
        settle();
        // This also prepares the next row: were the first sheet still up, sheetShown would be true
        // there whether or not the second one opened.
        EXPECT_FALSE(window->property("sheetShown").toBool());
    }
    // So are the games page's version badge and assistance card, made when
    // they first show.
    ScriptedGamesModel::State troubled = games.state;
    troubled.issue = LaunchIssue::steam;
    troubled.compatibility = CompatibilityResult{
        CompatibilityResult::State::mismatch, QStringLiteral("1.54.1.3"), QStringLiteral("1.53")};
    // The loop above ended on page 4, and the badge and the card belong to the games page, page 0.
    shellModel.setPageIndex(0);
    games.apply(troubled);
    model.apply(model.state);
    settle();
    EXPECT_FALSE(window->grabWindow().isNull());
    // Found by objectName. The pointer is null until the card has been made, hence the assertion
    // before it is used.
    auto* assistance = window->findChild<QQuickItem*>(QStringLiteral("assistanceCard"));
    ASSERT_NE(assistance, nullptr);
    EXPECT_TRUE(assistance->isVisible());
    // A running game with a compatibility question pending, and a log that has just grown, are put
    // in place before the diagnostics open over them.
    ScriptedShellModel::State running = model.state;
    running.running = true;
    running.pendingCompatibility = true;
    model.apply(running);
    model.setLogText(model.logText() + QStringLiteral("more\n"));
    shellModel.setShowDiagnostics(true);
    settle();
    shellModel.setShowDiagnostics(false);
    // No settle between closing the diagnostics and opening the setup, so the window handles both
    // changes in one go.
    shellModel.setShowSetup(true);
    settle();
    // Every step of the setup, each drawn.
    SetupWizardModel& setup = *app.settings()->setup();
    // The order matters: two next steps lead up to the microphone step, which is left through
    // microphoneStepDone, and the last entry walks back one step.
    const std::function<void()> steps[] = {
        [&] { setup.nextSetupStep(); },
        [&] { setup.nextSetupStep(); },
        [&] { setup.microphoneStepDone(); },
        [&] { setup.previousSetupStep(); },
    };
    for (const auto& step : steps) {
        // The app's clock stands still unless moved, so this puts a second between two steps, as
        // between a user's clicks.
        now += std::chrono::seconds(1);
        step();
        settle();
        // The image is not checked; drawing is what could add a warning for the check at the end.
        window->grabWindow();
    }
    shellModel.setShowSetup(false);
    // The app's status lambda returns this from its next call on, so the launch requested below
    // meets a denied microphone; microphoneLater then puts the question off.
    microphone = MicrophoneStatus::denied;
    shellModel.requestLaunch();
    settle();
    window->grabWindow();
    shellModel.microphoneLater();
    app.settingsCommand();
    settle();
    EXPECT_EQ(shellModel.page(), LauncherPage::settings);
    // Compared as one string with "", so a failure prints the offending files instead of a count.
    // Sheets closed by now may have left the tree; the next test covers their files one by one.
    EXPECT_EQ(repeatersInLayouts(window).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(markupTexts(window).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_TRUE(warnings.messages().isEmpty())
        << warnings.messages().join(QLatin1Char('\n')).toStdString();
}

// Each view file alone, in a window of its own, with the objects it requires.
TEST_F(ViewLoadTest, EveryViewLoadsAloneWithoutWarnings) {
    // The models down to settingsViews are made once and shared by the host windows in the loop.
    // They are declared outside it, so they outlive the bindings that point at them.
    UiRuntime runtime;
    ContentViewModel window(
        model, defaults, [] { return MicrophoneStatus::authorized; }, {}, center);
    ConsolePageModel console(model, window);
    GamesViews gamesViews({window, games, microphoneAccess, workspace, Bundle(QString())});
    ServerViews serverViews({.window = window, .list = servers});
    AppUpdates::Options updateOptions;
    // The updates use the fixture's in-memory store, the same one the window and the settings get.
    updateOptions.defaults = &defaults;
    AppUpdates appUpdates(updateOptions);
    UpdateCenterModel updateCenter(appUpdates, model, {}, Bundle(QString()), workspace);
    // A failure report to show, and the diagnostics sheet open.
    activity.begin(GameKind::ets2);
    activity.finish(LaunchStage::failed, QStringLiteral("steam"));
    activity.capture(QStringLiteral("launch_failed"));
    ReportsViews reports({window, activity, panels, workspace, {}, {}});
    ScriptedSettingsModel settingsModel;
    SettingsViews settingsViews({
        .window = window,
        .settings = settingsModel,
        .details = games,
        .panels = panels,
        .microphone = microphoneAccess,
        .workspace = workspace,
        .defaults = defaults,
    });
    // Done before the loop, since some views require the report or the diagnostics model and
    // should load with something to show.
    reports.activity()->openLastReport();
    window.setShowDiagnostics(true);
    const QList<QFileInfo> files = test::viewSources();
    // Guards against a wrong folder: with an empty list the loop would run zero times and the test
    // would pass without loading a view.
    ASSERT_GT(files.size(), 5);
    for (const QFileInfo& info : files) {
        const QString file = info.fileName();
        // Main.qml is the program's own window, not a part to be placed in a host; the test above
        // loads it.
        if (file == QLatin1String("Main.qml"))
            continue;
        SCOPED_TRACE(file.toStdString());
        // Made anew for each file, so a warning is blamed on the view that caused it. It stands
        // before the engine so that it also hears the engine's setup.
        WarningRecorder warnings;
        // A fresh engine per view, so no view can lean on components or state an earlier one left
        // in it.
        QQmlEngine engine;
        runtime.prepare(engine);
        QFile source(info.filePath());
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(source.readAll());
        // Hand the view each object it requires; a requirement the host does
        // not know is named, so whoever adds such a view extends the host.
        static const QRegularExpression required(
            QStringLiteral(R"(required property (\w+) (\w+))"));
        QString bindings;
        QStringList unknown;
        // This searches the source text and does not parse QML, so properties of nested components
        // match as well. A type that is not a single word, such as list<string>, does not match; a
        // view missing a value for it fails on creation instead.
        for (const QRegularExpressionMatch& match : required.globalMatch(text)) {
            // For "required property GamesViews games" the type is GamesViews and the name is
            // games, which adds "games: host.games; " to the bindings. The type picks the host's
            // object, the name is the view's own choice.
            const QString type = match.captured(1);
            const QString name = match.captured(2);
            // A delegate's roles come from its view, not from the host.
            if (name == QLatin1String("modelData") || name == QLatin1String("index"))
                continue;
            if (type == QLatin1String("ContentViewModel"))
                bindings += name + QStringLiteral(": host.shell; ");
            else if (type == QLatin1String("ConsolePageModel"))
                bindings += name + QStringLiteral(": host.consoleModel; ");
            else if (type == QLatin1String("GamesViews"))
                bindings += name + QStringLiteral(": host.games; ");
            else if (type == QLatin1String("ServerViews"))
                bindings += name + QStringLiteral(": host.servers; ");
            else if (type == QLatin1String("UpdateCenterModel"))
                bindings += name + QStringLiteral(": host.updates; ");
            else if (type == QLatin1String("ReportsViews"))
                bindings += name + QStringLiteral(": host.reports; ");
            else if (type == QLatin1String("ActivityPanelModel"))
                bindings += name + QStringLiteral(": host.reports.activity; ");
            else if (type == QLatin1String("FailureReportModel"))
                bindings += name + QStringLiteral(": host.reports.activity.report; ");
            else if (type == QLatin1String("SetupSupportModel"))
                bindings += name + QStringLiteral(": host.reports.tools; ");
            else if (type == QLatin1String("MicrophoneOnboardingModel"))
                bindings += name + QStringLiteral(": host.games.onboarding; ");
            else if (type == QLatin1String("SettingsViews"))
                bindings += name + QStringLiteral(": host.settings; ");
            else if (type == QLatin1String("SetupWizardModel"))
                bindings += name + QStringLiteral(": host.settings.setup; ");
            else if (type == QLatin1String("DiagnosticsSheetModel"))
                bindings += name + QStringLiteral(": host.reports.diagnostics; ");
            else if (type == QLatin1String("SettingsPageModel"))
                bindings += name + QStringLiteral(": host.settings.page; ");
            else if (type == QLatin1String("GameProfileView"))
                bindings += name + QStringLiteral(": host.settings.profile; ");
            else if (type == QLatin1String("SettingsTransferView"))
                bindings += name + QStringLiteral(": host.settings.transfer; ");
            else if (type == QLatin1String("Item"))
                bindings += name + QStringLiteral(": host.contentItem; ");
            else if (type == QLatin1String("Flickable"))
                bindings += name + QStringLiteral(": hostFlickable; ");
            else if (type == QLatin1String("SheetStack"))
                bindings += name + QStringLiteral(": hostSheets; ");
            else if (type == QLatin1String("int"))
                bindings += name + QStringLiteral(": 0; ");
            else
                unknown << match.captured(0);
        }
        // A recorded failure and continue, not an assertion, so the remaining views are still
        // tested.
        if (!unknown.isEmpty()) {
            ADD_FAILURE() << "the host has no object for: " << unknown.join(", ").toStdString();
            continue;
        }
        // A host window that hands the view what it requires.
        const QString hosted =
            QStringLiteral("import QtQuick\nimport QtQuick.Window\nimport Haulnet\n"
                           "Window {\n  id: host\n"
                           "  required property var shell\n"
                           "  required property var consoleModel\n"
                           "  required property var games\n"
                           "  required property var servers\n"
                           "  required property var updates\n"
                           "  required property var reports\n"
                           "  required property var settings\n"
                           "  width: 900; height: 700; visible: true\n"
                           "  Flickable { id: hostFlickable; anchors.fill: parent;"
                           " contentHeight: 2000 }\n"
                           "  SheetStack { id: hostSheets }\n"
                           "  %1 { %2}\n}\n")
                .arg(file.chopped(4), bindings);
        QQmlComponent component(&engine);
        // The URL need not name an existing file. It gives the host text a place beside the views,
        // from which the engine resolves names.
        component.setData(hosted.toUtf8(), UiRuntime::view(QStringLiteral("Host.qml")));
        ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
        // The host's properties are required, so they have to be given at creation; setting them
        // afterwards would be too late. The caller owns the result, and being declared last it is
        // destroyed before the component and the engine.
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{QStringLiteral("shell"), QVariant::fromValue(&window)},
             {QStringLiteral("consoleModel"), QVariant::fromValue(&console)},
             {QStringLiteral("games"), QVariant::fromValue(&gamesViews)},
             {QStringLiteral("servers"), QVariant::fromValue(&serverViews)},
             {QStringLiteral("updates"), QVariant::fromValue(&updateCenter)},
             {QStringLiteral("reports"), QVariant::fromValue(&reports)},
             {QStringLiteral("settings"), QVariant::fromValue(&settingsViews)}}));
        ASSERT_NE(object, nullptr) << component.errorString().toStdString();
        settle();
        // The host's root is a Window, so this draws the view once before the checks.
        if (auto* quick = qobject_cast<QQuickWindow*>(object.get()))
            quick->grabWindow();
        EXPECT_EQ(repeatersInLayouts(object.get()).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(markupTexts(object.get()).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_TRUE(warnings.messages().isEmpty())
            << warnings.messages().join(QLatin1Char('\n')).toStdString();
    }
}

// Every view is built into the module, and its texts reach the text lookup
// (qsTr's context is the view's file name).
TEST(ViewModuleTest, EveryViewIsInTheModuleAndATranslationContext) {
    // A plain TEST without the fixture, so it has to set up the application itself.
    test::uiTestApp();
    QStringList expected;
    for (const QFileInfo& file : test::viewSources())
        expected << file.completeBaseName();
    // The names are compared as one joined string, so order counts. Only this side is sorted;
    // expected keeps the order of viewSources, which therefore has to be sorted by name too.
    QStringList contexts = UiRuntime::viewContexts().values();
    contexts.sort();
    EXPECT_EQ(contexts.join(QLatin1Char(' ')).toStdString(),
              expected.join(QLatin1Char(' ')).toStdString());
    // QFile knows resources by ":/" paths, not by URL. Dropping three characters turns
    // "qrc:/a/Main.qml" into ":/a/Main.qml".
    EXPECT_TRUE(QFile::exists(UiRuntime::view(QStringLiteral("Main.qml")).toString().mid(3)));
}

} // namespace
} // namespace hn
