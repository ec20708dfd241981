#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace hn {

// The product version of an installed game, read from the Windows version
// resource of its executable, and the rules of the version patterns that the
// multiplayer service publishes.
class GameVersion {
public:
    // Executables outside 1..this many bytes are not read at all.
    static constexpr qint64 maximumExecutableBytes = 256'000'000;

    GameVersion() = default;
    explicit GameVersion(std::vector<quint16> parts) : m_parts(std::move(parts)) {}

    const std::vector<quint16>& parts() const { return m_parts; }
    // The parts in decimal joined by ".".
    QString text() const;

    bool operator==(const GameVersion&) const = default;

    // The product version of the executable at `path`, or none when the file
    // is missing, unreadable, empty, too large or carries no usable version.
    // Blocking: call it off the main thread.
    static std::optional<GameVersion> read(const QString& path);

    // The product version in the bytes of a Windows executable: every
    // VS_VERSION_INFO block with a sound header and fixed file information is
    // a candidate, and all candidates must agree. None on anything else.
    static std::optional<GameVersion> parse(QByteArrayView bytes);

    // The pieces of a version pattern ("1.50.*" or "1.50.2.0s"), or none when
    // the pattern is malformed.
    static std::optional<QStringList> supportedParts(const QString& pattern);

    // Whether this version matches `pattern`: none (undecided) when this
    // version does not have four parts or the pattern is malformed.
    std::optional<bool> matches(const QString& pattern) const;

private:
    std::vector<quint16> m_parts;
};

} // namespace hn
