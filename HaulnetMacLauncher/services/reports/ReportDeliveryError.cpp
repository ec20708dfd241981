/*
 * Builds the delivery error, keeping the detail as UTF-8 for what() beside its kind and network
 * error.
 */
#include "services/reports/ReportDeliveryError.h"

namespace hn {

ReportDeliveryError::ReportDeliveryError(Kind kind, const QString& detail,
                                         QNetworkReply::NetworkError networkError)
    : std::runtime_error(detail.toStdString()), m_kind(kind), m_networkError(networkError) {}

} // namespace hn
