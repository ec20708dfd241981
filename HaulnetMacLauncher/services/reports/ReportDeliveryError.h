#pragma once

#include <QNetworkReply>
#include <QString>
#include <stdexcept>

namespace hn {

// Why a failure report was not delivered. The first four kinds are this
// service's own checks; `transport` carries the network layer's error as it
// came, and `decoding` an answer that is not a receipt.
class ReportDeliveryError : public std::runtime_error {
public:
    enum class Kind {
        unsupportedURL,           // delivery is not set up in this build
        badServerResponse,        // not a 200 from the endpoint itself
        cannotParseResponse,      // a receipt, but not the one for this report
        dataLengthExceedsMaximum, // the text, the body or the answer is too large
        transport,
        decoding,
    };

    ReportDeliveryError(Kind kind, const QString& detail,
                        QNetworkReply::NetworkError networkError = QNetworkReply::NoError);

    Kind kind() const { return m_kind; }
    // Set for `transport` only.
    QNetworkReply::NetworkError networkError() const { return m_networkError; }

private:
    Kind m_kind;
    QNetworkReply::NetworkError m_networkError;
};

} // namespace hn
