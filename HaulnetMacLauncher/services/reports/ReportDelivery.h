#pragma once

#include <QByteArray>
#include <QFuture>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>
#include <chrono>
#include <optional>

namespace hn {

// Sends one failure report to the maker's report service over HTTPS, after the
// user agreed in the failure-report sheet. Only the report's id and its text
// travel. There is no queue, no retry and nothing kept: each send is one POST
// on a network session of its own, and its outcome goes back to the caller.
// Delivery stays off unless the bundle switches it on and the build names a
// usable service host, so such a build never opens a connection.
class ReportDelivery {
public:
    ReportDelivery() = delete;

    static constexpr const char* enabledKey = "HNXReportDeliveryEnabled";
    static constexpr const char* hostKey = "HNXReportServiceHost";
    static constexpr const char* recipientKey = "HNXReportRecipient";
    static constexpr const char* path = "/haulnet/api/reports";

    static constexpr qsizetype maximumTextBytes = 96000;
    static constexpr qsizetype maximumBodyBytes = 131072;
    static constexpr qsizetype maximumAnswerBytes = 4096;

    // The request body.
    struct Payload {
        int schema = 1;
        QUuid id;
        QString report;

        // One compact JSON object with the keys in this order, written as
        // Foundation's encoder writes it: quotation mark, reverse solidus, solidus
        // and control characters escaped, everything else as plain UTF-8.
        QByteArray encoded() const;
    };

    // The service's answer.
    struct Receipt {
        QString status;
        QUuid id;

        // One JSON object with the text "status" and the UUID text "id"
        // (8-4-4-4-12 hexadecimal digits of either case, nothing around them);
        // other members are ignored. Throws ReportDeliveryError (decoding).
        static Receipt decode(const QByteArray& body);
    };

    // What one send needs; configured() gives the build's.
    struct Settings {
        bool enabled = false;
        QUrl endpoint;                                    // must be an https URL with a host
        std::optional<QSslConfiguration> ssl;             // the system's trust when none
        std::chrono::milliseconds requestTimeout{40000};  // longest silence of the service
        std::chrono::milliseconds resourceTimeout{45000}; // longest whole exchange

        bool usable() const;
        static Settings configured();
        // The same from an information dictionary.
        static Settings configured(const QVariantMap& info);
    };

    // The bundle's switch read on every call, and a usable endpoint.
    static bool enabled();
    // The same over an information dictionary: its switch and its service host.
    static bool enabled(const QVariantMap& info);
    // The switch alone: a property-list Boolean true, or a number equal to 1.
    static bool enabledIn(const QVariantMap& info);
    // The operator's address shown in the sheet; empty when the build has none.
    static QString recipient();
    static QString recipient(const QVariantMap& info);
    // "https://<service host>/haulnet/api/reports", made once; invalid when the
    // build names no usable host.
    static QUrl endpoint();
    static QUrl endpointFor(const QString& host);

    // The encoded body for a text that may be sent. Throws ReportDeliveryError
    // (dataLengthExceedsMaximum) for a blank text, a text over 96000 UTF-8 bytes
    // or a body over 131072 bytes. Pure; any thread.
    static QByteArray payload(const QUuid& id, const QString& text);

    // The receipt of an accepted delivery, or a ReportDeliveryError in the
    // future. Call it on a thread with an event loop; it never blocks it.
    static QFuture<Receipt> send(const QUuid& id, const QString& text);
    static QFuture<Receipt> send(const QUuid& id, const QString& text, const Settings& settings);
};

} // namespace hn
