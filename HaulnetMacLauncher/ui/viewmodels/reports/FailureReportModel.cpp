/*
 * Lets the user edit, save and send a private copy of one failure report's text. Sending takes
 * steps: consent enables requestSend, which raises the confirmation; send starts the delivery, and
 * finishSend records how it ended. The busy and sent flags gate the rest: either one locks the
 * text and the consent, while only busy blocks closing and saving. Saving needs no consent and
 * still works after a delivery.
 */
#include "ui/viewmodels/reports/FailureReportModel.h"

#include "engine/l10n/L.h"
#include "platform/core/QueuedContinuation.h"
#include "platform/gui/Panels.h"
#include "services/diagnostics/DiagnosticArchive.h"
#include "services/reports/ReportDeliveryError.h"

#include <cstdio>

namespace hn {
namespace {

// Keeps the hyphens and gives capitals, where QUuid itself writes lowercase hex digits.
QString reportId(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

// The text is copied from the member, not the parameter, which has been moved from by then. This
// relies on m_report being declared before m_text.
FailureReportModel::FailureReportModel(FailureReport report, ReportSender sender, Panels& panels,
                                       QObject* parent)
    : QObject(parent), m_report(std::move(report)), m_sender(std::move(sender)), m_panels(panels),
      m_text(m_report.text) {}

QString FailureReportModel::title() const {
    return L(QStringLiteral("report.last"));
}

QString FailureReportModel::destination() const {
    return L(QStringLiteral("report.destination"), m_sender.recipient);
}

QString FailureReportModel::privacy() const {
    return L(QStringLiteral("report.privacy"));
}

void FailureReportModel::setText(const QString& text) {
    // An unchanged text emits nothing, so a view that writes back what it has just read starts no
    // loop.
    if (!editable() || text == m_text)
        return;
    m_text = text;
    emit changed();
}

void FailureReportModel::setConsent(bool consent) {
    if (!editable() || consent == m_consent)
        return;
    m_consent = consent;
    emit changed();
}

QString FailureReportModel::consentText() const {
    return L(QStringLiteral("report.consent"));
}

QString FailureReportModel::unconfiguredText() const {
    return L(QStringLiteral("report.unconfigured"));
}

QString FailureReportModel::closeText() const {
    return L(QStringLiteral("tools.close"));
}

QString FailureReportModel::saveText() const {
    return L(QStringLiteral("diagnostics.save"));
}

QString FailureReportModel::sendText() const {
    return L(QStringLiteral("report.send"));
}

bool FailureReportModel::sendEnabled() const {
    if (!m_consent || m_busy || m_sent || !m_sender.enabled)
        return false;
    // The payload is built only for its checks and then dropped: a ReportDeliveryError means this
    // text cannot be sent. It runs on each read of the property, so an edit can switch the button
    // either way.
    try {
        ReportDelivery::payload(m_report.id, m_text);
        return true;
    } catch (const ReportDeliveryError&) {
        return false;
    }
}

QString FailureReportModel::confirmTitle() const {
    return L(QStringLiteral("report.confirm"));
}

QString FailureReportModel::confirmDetail() const {
    return L(QStringLiteral("report.confirm.detail"), m_sender.recipient);
}

QString FailureReportModel::cancelText() const {
    return L(QStringLiteral("common.cancel"));
}

void FailureReportModel::close() {
    // A send under way finishes with the sheet on screen.
    if (m_busy)
        return;
    emit closeRequested();
}

void FailureReportModel::save() {
    if (!saveEnabled())
        return;
    const std::optional<QString> destination =
        m_panels.chooseFileToSave(L(QStringLiteral("diagnostics.save")),
                                  QLatin1String(proposedFileName), PanelContentType::zip);
    // No path means there is nothing to write, so an earlier result stays on show.
    if (!destination || destination->isEmpty())
        return;
    try {
        // Writes the text as edited, not the captured report's original.
        DiagnosticArchive::save(m_text, *destination);
        setResult(LocalizedMessage(QStringLiteral("diagnostics.saved")));
    } catch (const std::exception& error) {
        // The cause goes to stderr only; the sheet shows a general failure message.
        std::fprintf(stderr, "warning: the failure report was not saved: %s\n", error.what());
        setResult(LocalizedMessage(QStringLiteral("diagnostics.failed")));
    }
}

void FailureReportModel::requestSend() {
    if (!sendEnabled())
        return;
    m_confirmingSend = true;
    emit changed();
}

void FailureReportModel::cancelSend() {
    if (!m_confirmingSend)
        return;
    m_confirmingSend = false;
    emit changed();
}

void FailureReportModel::send() {
    m_confirmingSend = false;
    // Tested again here because the confirmation can be answered after the state has moved on. An
    // empty send function is refused too, as calling it would throw. The signal is still needed on
    // this path, since the confirmation was lowered above.
    if (!m_consent || m_busy || m_sent || !m_sender.send) {
        emit changed();
        return;
    }
    // Set before the delivery starts, so a second send is turned away and the text stays as it was
    // sent. The old result is dropped so that it does not stand beside the new attempt.
    m_busy = true;
    m_result.reset();
    emit changed();
    // The sheet cannot go while busy, so the answer finds this model; the
    // context still guards a model that its owner dropped regardless.
    thenQueued(m_sender.send(m_report.id, m_text), this,
               [this](QFuture<ReportDelivery::Receipt> answer) {
                   bool delivered = false;
                   try {
                       answer.waitForFinished(); // rethrows the send's error
                       // A cancelled future can finish with neither an error nor a result, so only
                       // a result counts as delivered.
                       delivered = answer.resultCount() > 0;
                   } catch (const std::exception& error) {
                       std::fprintf(stderr, "warning: the failure report was not delivered: %s\n",
                                    error.what());
                   }
                   finishSend(delivered);
               });
}

void FailureReportModel::finishSend(bool delivered) {
    // Once set, sent is never cleared: the editor stays locked and no second send can start. A
    // failed send leaves it false, so the user can try again.
    m_sent = m_sent || delivered;
    m_busy = false;
    const QString id = reportId(m_report.id);
    m_result = delivered ? LocalizedMessage::make(QStringLiteral("report.sent"), id)
                         : LocalizedMessage::make(QStringLiteral("report.failed"), id);
    emit changed();
}

void FailureReportModel::setResult(std::optional<LocalizedMessage> result) {
    m_result = std::move(result);
    emit changed();
}

} // namespace hn
