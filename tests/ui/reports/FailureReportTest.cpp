/*
 * Checks the sheet on which a player edits a failure report, agrees to send it, and sends or saves
 * it. Sending needs consent, delivery switched on and a text within bounds; requestSend() only
 * raises the question and send() hands the report to the scripted service. The model then stays
 * busy and locked until the test answers with accept() or refuse() and the event loop delivers
 * that answer. Saving goes through the panel and has its result at once, without making the sheet
 * busy.
 */
#include "ReportsFixture.h"
#include "engine/l10n/L.h"
#include "services/diagnostics/ArchiveReader.h"

#include <QSignalSpy>

namespace hn {
namespace {

using test::ReportsFixture;

class FailureReportTest : public ReportsFixture {
protected:
    // Records a failure and opens its report on the first call, and returns the same model as long
    // as that sheet is shown. A call after closing would record another failed launch.
    FailureReportModel& sheet() {
        if (!card().reportShown()) {
            failedLaunch();
            card().openLastReport();
        }
        return *card().report();
    }
    // Needs a recorded failure, so sheet() has to come first. The form, upper case without braces,
    // is the one the result lines show.
    QString id() const { return activity.failure()->id.toString(QUuid::WithoutBraces).toUpper(); }
};

// Saving asks for less than sending: any text that is not empty can be saved, even blanks or one
// over the bound, and neither consent nor delivery matters.
TEST_F(FailureReportTest, SendWaitsForConsentDeliveryAndATextTheServiceTakes) {
    struct Case {
        const char* name;
        bool enabled;
        bool consent;
        QString text;
        bool send;
        bool save;
    };
    // The letter takes one byte in UTF-8, so this text is exactly one byte over the bound.
    const QString tooLong(ReportDelivery::maximumTextBytes + 1, QLatin1Char('a'));
    const Case cases[] = {
        {"consent given", true, true, QStringLiteral("report"), true, true},
        {"no consent", true, false, QStringLiteral("report"), false, true},
        {"delivery off", false, true, QStringLiteral("report"), false, true},
        {"empty text", true, true, QString(), false, false},
        {"only blanks", true, true, QStringLiteral("  \n "), false, true},
        {"blanks kept around a letter", true, true, QStringLiteral("  a  "), true, true},
        {"over the service's bound", true, true, tooLong, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.enabled = c.enabled;
        FailureReport report;
        report.text = QStringLiteral("stored");
        // A new model for each row keeps consent and an open question from carrying over. It is
        // built after the service is switched, so it meets the row's setting.
        FailureReportModel model(report, service.sender(), panels);
        model.setText(c.text);
        model.setConsent(c.consent);
        EXPECT_EQ(model.sendEnabled(), c.send);
        EXPECT_EQ(model.saveEnabled(), c.save);
        EXPECT_EQ(model.unconfigured(), !c.enabled);
        model.requestSend();
        EXPECT_EQ(model.confirmingSend(), c.send) << "the confirmation comes only for a send";
    }
}

TEST_F(FailureReportTest, AReportSentTwiceQuicklyGoesOnceAndTheSheetStaysUntilItIsDone) {
    FailureReportModel& model = sheet();
    // close() only asks to be closed through this signal, so counting it shows whether a request
    // was let through.
    QSignalSpy closes(&model, &FailureReportModel::closeRequested);
    model.setConsent(true);
    model.requestSend();
    ASSERT_TRUE(model.confirmingSend());
    model.send();
    model.send();
    EXPECT_EQ(service.sends.size(), 1);
    EXPECT_TRUE(model.busy());
    EXPECT_FALSE(model.confirmingSend());
    EXPECT_FALSE(model.sendEnabled());
    EXPECT_FALSE(model.saveEnabled());
    EXPECT_FALSE(model.closeEnabled());
    EXPECT_FALSE(model.editable());
    model.close();
    EXPECT_EQ(closes.count(), 0) << "a send under way finishes with the sheet on screen";
    // An edit during a send is dropped; otherwise the sheet would show a text other than the one
    // that went out.
    model.setText(QStringLiteral("changed while sending"));
    EXPECT_EQ(model.text(), activity.failure()->text);

    service.accept();
    // The service's answer reaches the model through the event loop, so the result cannot be read
    // right after accept().
    ASSERT_TRUE(settled([&] { return model.busy(); }));
    EXPECT_TRUE(model.sent());
    EXPECT_EQ(model.resultText(), QStringLiteral("Report %1 was sent. Thank you.").arg(id()));
    EXPECT_FALSE(model.editable()) << "after a send only closing remains";
    EXPECT_FALSE(model.sendEnabled());
    // Consent belongs to the report that went out and can no longer be withdrawn, so the setter
    // leaves it on.
    model.setConsent(false);
    EXPECT_TRUE(model.consent());
    model.send();
    EXPECT_EQ(service.sends.size(), 1);
    model.close();
    EXPECT_EQ(closes.count(), 1);
}

TEST_F(FailureReportTest, AFailedSendSaysSoAndCanBeRepeated) {
    FailureReportModel& model = sheet();
    model.setConsent(true);
    // send() works without requestSend() before it: the question is a step of the sheet, while
    // consent is still needed.
    model.send();
    service.refuse();
    ASSERT_TRUE(settled([&] { return model.busy(); }));
    EXPECT_FALSE(model.sent());
    EXPECT_EQ(model.resultText(),
              QStringLiteral("Report %1 could not be sent. Check the connection and try again, "
                             "or save it as a zip archive.")
                  .arg(id()));
    EXPECT_TRUE(model.consent()) << "consent stays on";
    EXPECT_TRUE(model.sendEnabled());
    EXPECT_TRUE(model.editable());
    model.send();
    EXPECT_EQ(model.resultText(), QString()) << "a new send clears the last result";
    EXPECT_EQ(service.sends.size(), 2);
    service.accept();
    ASSERT_TRUE(settled([&] { return model.busy(); }));
    EXPECT_TRUE(model.sent());
}

// The stored failure keeps its own text, so both ways out must take theirs from the sheet. The id
// stays that of the stored failure, which ties the edited report to it.
TEST_F(FailureReportTest, WhatIsSavedAndSentIsTheEditedText) {
    FailureReportModel& model = sheet();
    model.setText(QStringLiteral("edited by the player"));
    const QString archive = files.filePath(QStringLiteral("Haulnet-Failure.zip"));
    panels.answer = archive;
    model.save();
    EXPECT_EQ(panels.proposedNames, QStringList{QStringLiteral("Haulnet-Failure.zip")});
    EXPECT_EQ(model.resultText(), L(QStringLiteral("diagnostics.saved")));
    EXPECT_EQ(test::zipMember(archive, QStringLiteral("Diagnostics/report.txt")),
              QByteArray("edited by the player"));
    EXPECT_FALSE(model.busy()) << "a save does not make the sheet busy";
    EXPECT_FALSE(model.sent());

    model.setConsent(true);
    model.send();
    ASSERT_EQ(service.sends.size(), 1);
    EXPECT_EQ(service.sends.constFirst().text, QStringLiteral("edited by the player"));
    EXPECT_EQ(service.sends.constFirst().id, activity.failure()->id);
    // Answered and waited for, so no send is still under way when the test ends.
    service.accept();
    settled([&] { return model.busy(); });
}

// No answer stands for a cancelled panel. It is tried both before and after a failed save, because
// it must neither set a result nor wipe one.
TEST_F(FailureReportTest, ACancelledPanelChangesNothingAndAFailedSaveSaysSo) {
    FailureReportModel& model = sheet();
    panels.answer = std::nullopt;
    model.save();
    EXPECT_EQ(model.resultText(), QString());
    panels.answer = files.filePath(QStringLiteral("no/such/folder/Haulnet-Failure.zip"));
    model.save();
    EXPECT_EQ(model.resultText(), L(QStringLiteral("diagnostics.failed")));
    panels.answer = std::nullopt;
    model.save();
    EXPECT_EQ(model.resultText(), L(QStringLiteral("diagnostics.failed")))
        << "a cancelled panel keeps the last result";
}

TEST_F(FailureReportTest, TheSheetNamesWhereTheReportGoes) {
    FailureReportModel& model = sheet();
    EXPECT_EQ(model.destination(), QStringLiteral("The report goes to reports@haulnet.example."));
    EXPECT_EQ(model.confirmDetail(), QStringLiteral("The text as shown goes to "
                                                    "reports@haulnet.example over an encrypted "
                                                    "connection."));
    // With delivery off the build names no recipient: a dash stands in its
    // place, never an empty gap.
    FailureReportModel unconfigured(FailureReport{}, ReportSender{}, panels);
    EXPECT_EQ(unconfigured.destination(), QString::fromUtf8("The report goes to \u2014."));
    EXPECT_EQ(unconfigured.confirmDetail(),
              QString::fromUtf8("The text as shown goes to \u2014 over an encrypted connection."));
}

} // namespace
} // namespace hn
