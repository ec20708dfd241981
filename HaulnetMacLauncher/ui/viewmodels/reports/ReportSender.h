#pragma once

#include "platform/core/Bundle.h"
#include "services/reports/ReportDelivery.h"

#include <QFuture>
#include <QString>
#include <QUuid>
#include <functional>

namespace hn {

// What the failure-report sheet takes of the report service: whether this
// build delivers at all, whom the reports reach, and the send itself. The
// program uses the build's delivery; tests and the screenshots script one.
struct ReportSender {
    bool enabled = false;
    QString recipient;
    std::function<QFuture<ReportDelivery::Receipt>(const QUuid& id, const QString& text)> send;

    // ReportDelivery as the information dictionary of `bundle` configures it; a send reads
    // the dictionary again.
    static ReportSender configured(const Bundle& bundle);
};

} // namespace hn
