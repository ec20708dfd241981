#include "ui/viewmodels/reports/ReportSender.h"

namespace hn {

ReportSender ReportSender::configured() {
    return {
        .enabled = ReportDelivery::enabled(),
        .recipient = ReportDelivery::recipient(),
        .send = [](const QUuid& id, const QString& text) { return ReportDelivery::send(id, text); },
    };
}

} // namespace hn
