#pragma once

#include "engine/core/GameKind.h"

#include <QByteArrayView>
#include <QString>
#include <stdexcept>

namespace hn {

// Why an answer of the supported-versions endpoint was refused.
class SupportedVersionsError : public std::runtime_error {
public:
    enum class Kind { tooLarge, notDecodable, invalidPattern };
    SupportedVersionsError(Kind kind, const std::string& message)
        : std::runtime_error(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The game versions the multiplayer service supports: one version pattern
// per game, from the JSON answer of "/v2/version".
struct SupportedVersions {
    // Bodies of this many bytes or more are refused before decoding.
    static constexpr qsizetype maximumBodyBytes = 100'000;

    QString ets2;
    QString ats;

    QString version(GameKind game) const { return game == GameKind::ats ? ats : ets2; }

    // Throws SupportedVersionsError when the body is too large, is not a JSON
    // object with both patterns as strings, or either pattern is malformed.
    static SupportedVersions parse(QByteArrayView body);

    bool operator==(const SupportedVersions&) const = default;
};

} // namespace hn
