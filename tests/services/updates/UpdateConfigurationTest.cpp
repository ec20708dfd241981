/*
 * Checks when an update configuration counts as ready: a lower-case https feed with a host and no
 * credentials, and a public key whose strict Base64 text decodes to 32 bytes. Most cases start
 * from a good pair and break one value, so a wrong answer points to one rule.
 */
#include "services/updates/UpdateConfiguration.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace hn {
namespace {

const QString feed = QStringLiteral("https://updates.example.org/appcast.xml");
// 32 bytes give 44 characters, the last of them a padding sign, which the case without padding
// cuts off.
const QString key = QString::fromLatin1(QByteArray(32, '\x5a').toBase64());

// An invalid variant leaves its key out of the map. A null QString is still a valid variant, so it
// goes in as an empty text, and the two cases stay apart.
QVariantMap info(const QVariant& feedValue, const QVariant& keyValue) {
    QVariantMap map;
    if (feedValue.isValid())
        map.insert(UpdateConfiguration::feedUrlKey, feedValue);
    if (keyValue.isValid())
        map.insert(UpdateConfiguration::publicKeyKey, keyValue);
    return map;
}

struct Case {
    const char* what;
    QVariantMap info;
    bool ready;
};

TEST(UpdateConfigurationTest, OnlyAnHttpsFeedWithoutCredentialsAndA32ByteKeyIsReady) {
    // Keys of 31, 32 and 33 bytes all encode to 44 characters, with two, one and no padding signs,
    // so the text's length can't tell them apart and the decoded size has to be checked.
    const QString base64Of31 = QString::fromLatin1(QByteArray(31, 'a').toBase64());
    const QString base64Of33 = QString::fromLatin1(QByteArray(33, 'a').toBase64());
    // Some values would pass after a conversion: QUrl lowers the case of a scheme, and a QVariant
    // can turn a URL or bytes into text. Refusing them takes a look at the stored type and the raw
    // text.
    const Case cases[] = {
        {"both keys well formed", info(feed, key), true},
        {"a port and a query are fine",
         info(QStringLiteral("https://u.example.org:8443/a?x=1"), key), true},
        {"empty dictionary", {}, false},
        {"no feed", info({}, key), false},
        {"no key", info(feed, {}), false},
        {"feed as a URL value, not a text", info(QUrl(feed), key), false},
        {"key as data, not a text", info(feed, QByteArray(32, 'a')), false},
        {"feed not a URL", info(QStringLiteral("https://exa mple.org/feed"), key), false},
        {"plain http", info(QStringLiteral("http://updates.example.org/appcast.xml"), key), false},
        {"scheme written in capitals", info(QStringLiteral("HTTPS://updates.example.org/a"), key),
         false},
        {"no scheme", info(QStringLiteral("updates.example.org/appcast.xml"), key), false},
        {"no host", info(QStringLiteral("https:///appcast.xml"), key), false},
        {"a user name", info(QStringLiteral("https://alice@updates.example.org/a"), key), false},
        {"a password", info(QStringLiteral("https://:secret@updates.example.org/a"), key), false},
        {"empty feed text (an unconfigured build)", info(QString(), key), false},
        {"key of 31 bytes", info(feed, base64Of31), false},
        {"key of 33 bytes", info(feed, base64Of33), false},
        {"key with a line break", info(feed, key.left(20) + QLatin1Char('\n') + key.mid(20)),
         false},
        {"key without its padding", info(feed, key.chopped(1)), false},
        {"key in the URL alphabet",
         info(feed,
              QString::fromLatin1(QByteArray(32, '\xfb').toBase64(QByteArray::Base64UrlEncoding))),
         false},
        {"key with a space", info(feed, QLatin1Char(' ') + key), false},
        {"empty key", info(feed, QString()), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateConfiguration::isReady(c.info), c.ready) << c.what;
}

} // namespace
} // namespace hn
