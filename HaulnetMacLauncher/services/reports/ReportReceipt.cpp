/*
 * Turns the bytes of the service's answer into a receipt, or throws a decoding error naming the
 * first check that failed. The body must parse as JSON, be an object, and hold a text status and a
 * strictly formed id. Whether the status means acceptance and the id belongs to this report is for
 * the caller to compare.
 */
#include "services/reports/ReportDelivery.h"
#include "services/reports/ReportDeliveryError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace hn {
namespace {

[[noreturn]] void undecodable(const QString& why) {
    throw ReportDeliveryError(ReportDeliveryError::Kind::decoding,
                              QStringLiteral("The report service's answer is not a receipt: ") +
                                  why);
}

QString requiredText(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    // An absent key reads as undefined; a JSON null is present, so it is refused below as not a
    // text.
    if (value.isUndefined())
        undecodable(QStringLiteral("\"%1\" is missing").arg(key));
    if (!value.isString())
        undecodable(QStringLiteral("\"%1\" is not a text").arg(key));
    return value.toString();
}

// QUuid reads braces, a missing hyphen layout and surrounding text too; a
// receipt's id is the plain hyphenated form and nothing else.
QUuid strictUuid(const QString& text) {
    // \z binds the very end, where $ would also accept a trailing line break.
    static const QRegularExpression form(QStringLiteral(
        "\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    if (!form.match(text).hasMatch())
        undecodable(QStringLiteral("\"id\" is not a UUID"));
    return QUuid::fromString(text);
}

} // namespace

ReportDelivery::Receipt ReportDelivery::Receipt::decode(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        undecodable(error.errorString());
    if (!document.isObject())
        undecodable(QStringLiteral("it is not a JSON object"));
    const QJsonObject object = document.object();
    Receipt receipt;
    receipt.status = requiredText(object, QStringLiteral("status"));
    receipt.id = strictUuid(requiredText(object, QStringLiteral("id")));
    return receipt;
}

} // namespace hn
