#pragma once

#include <QMap>
#include <QString>
#include <stdexcept>

namespace hn {

// The one graphics setup every game runs in: D3DMetal for DirectX 11 with
// MSync. It is held here once and handed out as process environment, as the
// "[EnvironmentVariables]" section of a bottle's cxbottle.conf, and as the
// per-bottle marker that asks for a bottle restart after the file changed.
// Everything here is pure; reading and writing the files is the caller's work.
namespace CompatibilityProfile {

inline const QString graphicsBackend = QStringLiteral("d3dmetal");
inline const QString msync = QStringLiteral("1");
inline const QString graphicsName = QStringLiteral("D3DMetal"); // the name the settings page shows

// Variable name -> value. A QMap, so iterating gives the key order the
// rewrite writes new settings in.
const QMap<QString, QString>& environment();

struct ConfigurationUpdate {
    QString text;
    bool changed = false;
};

enum class ConfigurationErrorKind { ambiguousSection, ambiguousSetting, malformedSetting };

// Thrown when the file is not one the rewrite can change without guessing;
// the caller then leaves the file alone.
class ConfigurationError : public std::runtime_error {
public:
    explicit ConfigurationError(ConfigurationErrorKind kind);
    ConfigurationErrorKind kind() const { return m_kind; }
    bool operator==(const ConfigurationError& other) const { return m_kind == other.m_kind; }

private:
    ConfigurationErrorKind m_kind;
};

// The text of cxbottle.conf with the section carrying the setup. Lines it does
// not own (other sections, comments, spacing, line ends) stay as they were.
// Throws ConfigurationError.
ConfigurationUpdate updatingBottleConfiguration(const QString& text);

// The marker file for `bottle` inside the launcher's data folder `directory`:
// "Profiles/<sha256 of the standardized, link-resolved bottle path>.restart-required".
QString restartMarker(const QString& directory, const QString& bottle);

} // namespace CompatibilityProfile
} // namespace hn
