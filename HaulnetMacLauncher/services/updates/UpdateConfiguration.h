#pragma once

#include <QString>
#include <QVariantMap>

namespace hn::UpdateConfiguration {

// The information-dictionary keys of the update feed and of the Base64
// Ed25519 key that signs updates; the updater reads them again itself.
inline const QString feedUrlKey = QStringLiteral("SUFeedURL");
inline const QString publicKeyKey = QStringLiteral("SUPublicEDKey");

// Whether self-update is configured: an https feed URL with a host and no
// credentials, and a public key of exactly 32 bytes in strict Base64. Looks
// at nothing else (it never reaches the feed) and never fails: every defect
// is false.
bool isReady(const QVariantMap& info);

} // namespace hn::UpdateConfiguration
