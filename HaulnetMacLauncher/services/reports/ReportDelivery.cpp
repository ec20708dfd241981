/*
 * Decides from the bundle's Info.plist whether failure reports can be sent, and starts the upload
 * when they can. The settings combine an on switch with an endpoint built from a host name, and
 * both must hold before anything is sent. A refused setting or a rejected payload comes back as a
 * failed future, so callers handle those errors in the same place as the upload's result.
 */
#include "services/reports/ReportDelivery.h"

#include "engine/net/WebApiHost.h"
#include "platform/core/Bundle.h"
#include "services/reports/ReportDeliveryError.h"
#include "services/reports/ReportUpload.h"

#include <QPromise>

namespace hn {
namespace {

// A missing key and a value that is not text both give an empty string, and surrounding white
// space is dropped.
QString textIn(const QVariantMap& info, const char* key) {
    const QVariant value = info.value(QLatin1String(key));
    return value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
}

QString infoText(const char* key) {
    return textIn(Bundle::main().infoDictionaryOrEmpty(), key);
}

// Gives an already finished future; the error is thrown when the caller takes the result.
QFuture<ReportDelivery::Receipt> failed(const ReportDeliveryError& error) {
    QPromise<ReportDelivery::Receipt> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
    return promise.future();
}

} // namespace

// An http endpoint is refused even when the switch is on, so a report is not sent unencrypted.
bool ReportDelivery::Settings::usable() const {
    return enabled && endpoint.isValid() && endpoint.scheme() == QLatin1String("https") &&
           !endpoint.host().isEmpty();
}

ReportDelivery::Settings ReportDelivery::Settings::configured() {
    return configured(Bundle::main().infoDictionaryOrEmpty());
}

ReportDelivery::Settings ReportDelivery::Settings::configured(const QVariantMap& info) {
    Settings settings;
    settings.enabled = enabledIn(info);
    settings.endpoint = endpointFor(textIn(info, hostKey));
    return settings;
}

bool ReportDelivery::enabled() {
    return enabled(Bundle::main().infoDictionaryOrEmpty());
}

bool ReportDelivery::enabled(const QVariantMap& info) {
    Settings settings;
    settings.enabled = enabledIn(info);
    settings.endpoint = endpointFor(textIn(info, hostKey));
    return settings.usable();
}

// The switch must be a true boolean or a number equal to 1. An integer 2 or the text "true" leaves
// sending off, and a missing key gives an invalid variant that ends in the default case.
bool ReportDelivery::enabledIn(const QVariantMap& info) {
    const QVariant value = info.value(QLatin1String(enabledKey));
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong() == 1;
    case QMetaType::Double:
        return value.toDouble() == 1.0;
    default:
        return false; // absent, or a text, date, array, ...
    }
}

QString ReportDelivery::recipient() {
    return infoText(recipientKey);
}

QString ReportDelivery::recipient(const QVariantMap& info) {
    return textIn(info, recipientKey);
}

QUrl ReportDelivery::endpoint() {
    // Built once: the bundle does not change while the program runs.
    static const QUrl configured = endpointFor(infoText(hostKey));
    return configured;
}

QUrl ReportDelivery::endpointFor(const QString& host) {
    return WebApiHost::url(host, QLatin1String(path));
}

QFuture<ReportDelivery::Receipt> ReportDelivery::send(const QUuid& id, const QString& text) {
    // Settings are read anew for each send, unlike endpoint(), which keeps its first result.
    return send(id, text, Settings::configured());
}

QFuture<ReportDelivery::Receipt> ReportDelivery::send(const QUuid& id, const QString& text,
                                                      const Settings& settings) {
    // Checked before the payload is built, so a build without delivery does no work on the text.
    if (!settings.usable()) {
        return failed(ReportDeliveryError(
            ReportDeliveryError::Kind::unsupportedURL,
            QStringLiteral("Sending failure reports is not set up in this build; save the report "
                           "as a zip archive instead.")));
    }
    QByteArray body;
    try {
        body = payload(id, text);
    } catch (const ReportDeliveryError& error) {
        return failed(error);
    }
    // The body is moved into the upload and is empty of use here afterwards.
    auto* upload = new ReportUpload(id, std::move(body), settings);
    return upload->start();
}

} // namespace hn
