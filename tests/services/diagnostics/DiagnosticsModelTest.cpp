/*
 * Drives the model that builds a report in the background, publishes it as the preview and exports
 * it to a file. The fixture replaces the desktop with two callbacks, one that answers the save
 * panel and one that notes the files shown, and records the model's signals in order. A test
 * starts work, lets the event loop run until the model is idle, then compares the preview, the
 * events and the callbacks' records. Export works on the published preview, so a test that exports
 * has to prepare first and wait.
 */
#include "services/diagnostics/DiagnosticsModel.h"

#include "ArchiveReader.h"
#include "kit/TemporaryDirectory.h"
#include "services/diagnostics/DiagnosticsReport.h"
#include "support/QtEventLoop.h"

#include <QThreadPool>
#include <gtest/gtest.h>

namespace hn {
namespace {

class DiagnosticsModelTest : public testing::Test {
protected:
    static void SetUpTestSuite() { test::coreApplication(); }

    DiagnosticsModelTest() {
        // Notes the state at the time of the signal, so the list shows the order of changes and
        // not just how often they came.
        QObject::connect(&model, &DiagnosticsModel::busyChanged, [this] {
            events << (model.busy() ? QStringLiteral("busy") : QStringLiteral("idle"));
        });
        QObject::connect(&model, &DiagnosticsModel::previewChanged,
                         [this] { events << QStringLiteral("preview"); });
    }
    // Work still in the pool must end while the members exist; their destruction starts after this
    // body.
    ~DiagnosticsModelTest() override { settle(); }

    static DiagnosticsInputs inputs(const QString& console) {
        DiagnosticsInputs in;
        in.game = QStringLiteral("Euro Truck Simulator 2");
        in.console = console;
        in.home = QStringLiteral("/home/alice");
        return in;
    }
    // Builds the same report directly, so the tests check when the model publishes it and leave
    // the wording to the report's own tests.
    static QString expected(const DiagnosticsInputs& in) {
        return DiagnosticsReport::build(DiagnosticsReport::header(in), in);
    }

    // Lets every background build and save end and their continuations run.
    static void settle() {
        // The jobs must end first, because what they hand back to this thread is run by the event
        // passes that follow. The second pass is for events posted while the first one ran.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    bool finished() {
        return test::spinUntil([this] { return !model.busy(); });
    }

    // The first callback plays the save panel: it notes the proposed name and returns the chosen
    // path, or nothing for a cancelled panel. It reads the destination when called, so a test can
    // set it after the model was made.
    DiagnosticsModel::Desktop desktop() {
        return {[this](const QString& proposed) {
                    proposedNames << proposed;
                    return destination;
                },
                [this](const QString& path) { revealed << path; }};
    }

    testkit::TemporaryDirectory folder{"hn-diagnostics-model"};
    std::optional<QString> destination;
    QStringList proposedNames;
    QStringList revealed;
    // Declared after the members that its callbacks use, so these are built before the model and
    // destroyed after it.
    DiagnosticsModel model{desktop()};
    QStringList events;
};

TEST_F(DiagnosticsModelTest, PrepareIsBusyUntilTheReportIsPublished) {
    const DiagnosticsInputs first = inputs(QStringLiteral("first\n"));
    model.prepare(first);
    // The call returns before the report exists: the model is busy at once, and the preview
    // changes later, from the event loop.
    EXPECT_TRUE(model.busy());
    EXPECT_EQ(model.preview(), QString());
    ASSERT_TRUE(finished());
    EXPECT_EQ(model.preview(), expected(first));
    // The preview comes before idle, so code that waits for the end of busy already finds the new
    // text.
    EXPECT_EQ(events, (QStringList{"busy", "preview", "idle"}));

    // The old text stays on show while the next report is built.
    model.prepare(inputs(QStringLiteral("second\n")));
    EXPECT_EQ(model.preview(), expected(first));
    ASSERT_TRUE(finished());
    EXPECT_EQ(model.preview(), expected(inputs(QStringLiteral("second\n"))));
}

TEST_F(DiagnosticsModelTest, OnlyTheNewestOfOverlappingBuildsPublishes) {
    // The first build has far more to read, so it ends after the second.
    const DiagnosticsInputs slow = inputs(QStringLiteral("\n") + QString(30'000'000, 'a'));
    const DiagnosticsInputs quick = inputs(QStringLiteral("quick\n"));
    model.prepare(slow);
    model.prepare(quick);
    ASSERT_TRUE(finished());
    // The model is idle as soon as the newest build is done, perhaps with the slow one still
    // running. Waiting for it gives its late result the chance to overwrite the preview, which
    // must not happen.
    settle();
    EXPECT_EQ(model.preview(), expected(quick));
    EXPECT_FALSE(model.busy());
    // Two calls give one busy and one idle: the second prepare finds the model busy already, and
    // the outdated build announces nothing.
    EXPECT_EQ(events, (QStringList{"busy", "preview", "idle"}));
}

TEST_F(DiagnosticsModelTest, ExportSavesThePreviewAndShowsTheFile) {
    model.prepare(inputs(QStringLiteral("console\n")));
    ASSERT_TRUE(finished());
    destination = QString::fromStdString((folder.path() / "chosen.zip").string());
    model.exportReport();
    // Saving runs in the background like building and uses the same busy state.
    EXPECT_TRUE(model.busy());
    ASSERT_TRUE(finished());
    EXPECT_EQ(proposedNames, QStringList{"Haulnet-Diagnostics.zip"});
    ASSERT_TRUE(model.result());
    EXPECT_EQ(model.result()->key(), "diagnostics.saved");
    EXPECT_EQ(revealed, QStringList{*destination});
    EXPECT_EQ(test::zipMember(*destination, QStringLiteral("Diagnostics/report.txt")),
              model.preview().toUtf8());

    // A new report clears the outcome of the last save.
    model.prepare(inputs(QStringLiteral("again\n")));
    EXPECT_FALSE(model.result());
}

TEST_F(DiagnosticsModelTest, AFailedSaveSaysSoAndShowsNothing) {
    model.prepare(inputs(QStringLiteral("console\n")));
    ASSERT_TRUE(finished());
    // The folder "missing" is not created, so the panel gives a path at which the save must fail.
    destination = QString::fromStdString((folder.path() / "missing/chosen.zip").string());
    model.exportReport();
    ASSERT_TRUE(finished());
    ASSERT_TRUE(model.result());
    EXPECT_EQ(model.result()->key(), "diagnostics.failed");
    EXPECT_EQ(revealed, QStringList());
}

TEST_F(DiagnosticsModelTest, ExportDoesNothingWithoutAReportWhileBusyOrWhenCancelled) {
    // Set from the start, so that the first two exports would find a destination if they wrongly
    // went ahead.
    destination = QString::fromStdString((folder.path() / "chosen.zip").string());
    model.exportReport(); // no report yet
    EXPECT_EQ(proposedNames, QStringList());

    model.prepare(inputs(QStringLiteral("console\n")));
    model.exportReport(); // still building
    EXPECT_EQ(proposedNames, QStringList());
    ASSERT_TRUE(finished());

    destination.reset(); // the user cancels the panel
    model.exportReport();
    // One name in total: the panel was opened for the third call, and the two before it ended
    // without asking.
    EXPECT_EQ(proposedNames.size(), 1);
    EXPECT_FALSE(model.busy());
    // A cancelled panel is not a failure, so no outcome is reported.
    EXPECT_FALSE(model.result());
    EXPECT_EQ(revealed, QStringList());
}

} // namespace
} // namespace hn
