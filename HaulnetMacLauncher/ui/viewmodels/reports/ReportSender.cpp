/*
 * Builds a sender from a bundle, fixing the enabled flag and recipient at once.
 */
#include "ui/viewmodels/reports/ReportSender.h"

namespace hn {

ReportSender ReportSender::configured(const Bundle& bundle) {
    const QVariantMap info = bundle.infoDictionaryOrEmpty();
    return {
        .enabled = ReportDelivery::enabled(info),
        .recipient = ReportDelivery::recipient(info),
        .send =
            [bundle](const QUuid& id, const QString& text) {
                // The lambda owns a copy of the bundle, so it does not depend on the caller's
                // reference.
                return ReportDelivery::send(
                    id, text, ReportDelivery::Settings::configured(bundle.infoDictionaryOrEmpty()));
            },
    };
}

} // namespace hn
