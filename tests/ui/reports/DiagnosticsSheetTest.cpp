/*
 * Checks the diagnostics sheet from opening to saved archive, and the card that opens it. Showing
 * the sheet creates a model that builds its report in the background; once that is done, save()
 * asks the panel for a file and writes the archive, again while busy. Tests therefore wait for
 * busy() to end before they look at results. Closing the sheet gives up the model, but a running
 * save keeps it alive until the file has been shown, and the deletion itself waits for the event
 * loop.
 */
#include "ReportsFixture.h"
#include "engine/l10n/L.h"
#include "services/diagnostics/ArchiveReader.h"

#include <QPointer>

namespace hn {
namespace {

using test::ReportsFixture;

class DiagnosticsSheetTest : public ReportsFixture {
protected:
    void SetUp() override {
        // The override hides the fixture's own SetUp(), so it is called by name. The inputs have
        // to be set before open(), because the report is built when the sheet opens.
        ReportsFixture::SetUp();
        inputs.game = QStringLiteral("Euro Truck Simulator 2");
        inputs.console = QStringLiteral("console line\n");
    }
    // The reference is good only until the sheet is closed; opening again gives another model.
    DiagnosticsSheetModel& open() {
        window().setShowDiagnostics(true);
        return *views().diagnostics();
    }
    void close() { window().setShowDiagnostics(false); }
    // The model went (its deletion was run, as the event loop would).
    static bool gone(const QPointer<DiagnosticsSheetModel>& sheet) {
        // The null receiver delivers the pending deletions of all objects in this thread, and the
        // QPointer turns null by itself once its object is destroyed.
        return test::spinUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return sheet.isNull();
        });
    }
    // Presses save on a built report, the panel answering with a new file.
    QString startSave(DiagnosticsSheetModel& sheet) {
        // The answer must be in place before save(), which asks the panel. The path is returned
        // while the save still runs, so the file need not exist yet.
        const QString archive = files.filePath(QStringLiteral("Haulnet-Diagnostics.zip"));
        panels.answer = archive;
        sheet.save();
        return archive;
    }
    // Waits for the build to end and also asks for a preview, so a build that ended without text
    // does not pass as built.
    bool built(DiagnosticsSheetModel& sheet) {
        return settled([&] { return sheet.busy(); }) && !sheet.preview().isEmpty();
    }
};

TEST_F(DiagnosticsSheetTest, AFreshSheetBuildsItsReportBeforeItCanBeSaved) {
    EXPECT_EQ(views().diagnostics(), nullptr) << "no sheet, no model";
    DiagnosticsSheetModel& sheet = open();
    EXPECT_TRUE(sheet.busy());
    EXPECT_TRUE(sheet.preview().isEmpty());
    EXPECT_FALSE(sheet.saveEnabled());
    EXPECT_EQ(sheet.resultText(), QString());
    sheet.save();
    EXPECT_TRUE(panels.titles.isEmpty()) << "no panel while the report is built";

    ASSERT_TRUE(built(sheet));
    EXPECT_TRUE(sheet.preview().startsWith(QStringLiteral("Haulnet Mac Launcher diagnostics\n")));
    EXPECT_TRUE(sheet.preview().contains(QStringLiteral("Game: Euro Truck Simulator 2")));
    EXPECT_TRUE(sheet.saveEnabled());
}

TEST_F(DiagnosticsSheetTest, ASavePressedTwiceWhileItRunsSavesOnce) {
    DiagnosticsSheetModel& sheet = open();
    ASSERT_TRUE(built(sheet));
    const QString archive = startSave(sheet);
    EXPECT_TRUE(sheet.busy());
    EXPECT_FALSE(sheet.saveEnabled());
    // The second press meets a busy sheet and must not even open the panel, hence the count of
    // titles.
    sheet.save();
    EXPECT_EQ(panels.titles.size(), 1);
    EXPECT_EQ(panels.proposedNames, QStringList{QStringLiteral("Haulnet-Diagnostics.zip")});
    ASSERT_TRUE(settled([&] { return sheet.busy(); }));
    EXPECT_EQ(sheet.resultText(), L(QStringLiteral("diagnostics.saved")));
    EXPECT_EQ(workspace.revealed, QStringList{archive});
    // What was shown is what is saved: the report in the archive equals the preview to the letter.
    EXPECT_EQ(QString::fromUtf8(test::zipMember(archive, QStringLiteral("Diagnostics/report.txt"))),
              sheet.preview());
}

TEST_F(DiagnosticsSheetTest, AReopenedSheetIsNewAndStartsWithoutTheResultLine) {
    DiagnosticsSheetModel& first = open();
    ASSERT_TRUE(built(first));
    // The folder does not exist, so writing fails after the panel has answered, and nothing is
    // revealed.
    panels.answer = files.filePath(QStringLiteral("no/such/folder/Haulnet-Diagnostics.zip"));
    first.save();
    ASSERT_TRUE(settled([&] { return first.busy(); }));
    EXPECT_EQ(first.resultText(), L(QStringLiteral("diagnostics.failed")));
    EXPECT_TRUE(workspace.revealed.isEmpty());
    // Taken before close(), since `first` must not be used once its model may be deleted.
    const QPointer<DiagnosticsSheetModel> departed(&first);
    first.close();
    EXPECT_FALSE(window().showDiagnostics()) << "the close button closes the sheet";

    inputs.game = QStringLiteral("American Truck Simulator");
    DiagnosticsSheetModel& second = open();
    EXPECT_NE(&second, departed.data());
    EXPECT_EQ(second.resultText(), QString());
    // Built anew: the old report never shows in it, and the new one only once
    // the event loop has handed it over.
    EXPECT_TRUE(second.busy()) << "the report is built anew";
    EXPECT_EQ(second.preview(), QString()) << "the reopened sheet shows the last report";
    ASSERT_TRUE(built(second));
    EXPECT_TRUE(second.preview().contains(QStringLiteral("Game: American Truck Simulator")));
    EXPECT_TRUE(gone(departed)) << "the departed sheet's model goes";
}

TEST_F(DiagnosticsSheetTest, ClosingWhileASaveRunsLetsItFinishAndShowTheFile) {
    DiagnosticsSheetModel& sheet = open();
    ASSERT_TRUE(built(sheet));
    const QString archive = startSave(sheet);
    ASSERT_TRUE(sheet.busy());
    // After close() the model may go at any turn of the event loop, so `sheet` is not touched
    // again. The outcome is read from the workspace and the file, the model's end from this
    // pointer.
    QPointer<DiagnosticsSheetModel> saving(&sheet);
    close();
    // Opened again at once: the new sheet must not end the save under way.
    DiagnosticsSheetModel& next = open();
    // Deletions run as the event loop runs them: a model dropped with its
    // sheet would take the save's outcome with it.
    ASSERT_TRUE(test::spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return workspace.revealed.size() == 1;
    }));
    EXPECT_EQ(workspace.revealed.constFirst(), archive);
    EXPECT_TRUE(QFile::exists(archive));
    EXPECT_EQ(next.resultText(), QString()) << "the save's result belongs to its own sheet";
    EXPECT_TRUE(gone(saving)) << "the model goes once its save is done";
}

class ToolsCardTest : public ReportsFixture {
protected:
    SetupSupportModel& tools() { return *views().tools(); }
    void setRunning(bool running) {
        // Works on a copy and changes one flag, so the rest of the shell's state is handed on as
        // it was.
        ScriptedShellModel::State next = shell.state;
        next.running = running;
        shell.apply(next);
    }
};

// Setup opens only with no game running and no update busy, the first of the four rows;
// diagnostics must open in all of them. openSetup() is called even when disabled, because the
// method itself has to refuse, not just the button.
TEST_F(ToolsCardTest, SetupWaitsForAGameOrAnUpdateAndDiagnosticsNever) {
    const struct {
        bool running;
        bool updating;
        bool setup;
    } cases[] = {
        {false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "running " << c.running << ", updating " << c.updating);
        setRunning(c.running);
        tools().setUpdatesBusy(c.updating);
        EXPECT_EQ(tools().setupEnabled(), c.setup);
        tools().openSetup();
        EXPECT_EQ(window().showSetup(), c.setup);
        EXPECT_EQ(shell.calls.contains(QStringLiteral("setSetupActive(true)")), c.setup)
            << "the wizard opens in the model's setup phase";
        // Undoes what openSetup() did, so each row starts alike. The calls are emptied after the
        // sheet is closed, which keeps anything recorded by closing it out of the next row.
        window().setShowSetup(false);
        shell.calls.clear();
        shell.state.setupActive = false;
        tools().openDiagnostics();
        EXPECT_TRUE(window().showDiagnostics());
        window().setShowDiagnostics(false);
    }
    EXPECT_EQ(tools().setupText(), L(QStringLiteral("setup.open")));
    EXPECT_EQ(tools().diagnosticsText(), L(QStringLiteral("diagnostics.open")));
}

} // namespace
} // namespace hn
