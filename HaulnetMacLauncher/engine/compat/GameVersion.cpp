/*
 * Reads a game's version out of its executable's bytes and decides whether it fits a pattern. read
 * loads the file and hands it to parse, which searches the whole content for the version key
 * instead of walking the resource tables, and lets blockVersion vet each hit. On the pattern side,
 * supportedParts checks the form and matches compares piece by piece.
 */
#include "engine/compat/GameVersion.h"

#include <QFile>
#include <QFileInfo>

namespace hn {
namespace {

// "VS_VERSION_INFO" and its NUL, in UTF-16 little-endian.
constexpr char versionKey[] = "V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0\0\0";
// Fifteen characters and the NUL make 16 UTF-16 units, 32 bytes; sizeof also counts the literal's
// own terminator, hence the 33 asserted below.
constexpr qsizetype versionKeyBytes = 32;
static_assert(sizeof versionKey == versionKeyBytes + 1);

constexpr qsizetype minimumExecutableBytes = 65;
// The 6 header bytes and 32 key bytes, padded from 38 to 40, plus the 52 bytes of fixed
// information.
constexpr qsizetype minimumBlockBytes = 92;
constexpr qsizetype fixedInfoBytes = 52;
constexpr quint32 fixedInfoSignature = 0xFEEF04BD;

// Little-endian, whatever the host. Going through quint8 stops a byte such as 0xBD from being
// sign-extended into the high half. Callers must check the range first.
quint16 word(QByteArrayView bytes, qsizetype at) {
    return static_cast<quint16>(static_cast<quint8>(bytes[at]) |
                                (static_cast<quint8>(bytes[at + 1]) << 8));
}

quint32 doubleWord(QByteArrayView bytes, qsizetype at) {
    return word(bytes, at) | (static_cast<quint32>(word(bytes, at + 2)) << 16);
}

// The product version of the block whose key starts at `key`, or none when
// its header or fixed file information is unsound.
std::optional<std::vector<quint16>> blockVersion(QByteArrayView bytes, qsizetype key) {
    // Three words precede the key (block length, value length, type), so an earlier hit has no
    // room for them.
    if (key < 6)
        return std::nullopt;
    const qsizetype blockStart = key - 6;
    const qsizetype length = word(bytes, blockStart);
    const qsizetype valueLength = word(bytes, key - 4);
    const quint16 type = word(bytes, key - 2);
    const qsizetype blockEnd = blockStart + length;
    if (length < minimumBlockBytes || blockEnd > bytes.size() || valueLength < fixedInfoBytes ||
        type != 0)
        return std::nullopt;
    // Rounds up to the next multiple of 4 from the file's start: key 1006 ends at 1038, so the
    // value begins at 1040.
    const qsizetype value = (key + versionKeyBytes + 3) / 4 * 4;
    if (value + fixedInfoBytes > blockEnd || doubleWord(bytes, value) != fixedInfoSignature)
        return std::nullopt;
    // dwProductVersionMS at +16 and dwProductVersionLS at +20, high half first.
    std::vector<quint16> parts = {word(bytes, value + 18), word(bytes, value + 16),
                                  word(bytes, value + 22), word(bytes, value + 20)};
    if (parts[0] == 0)
        return std::nullopt;
    return parts;
}

std::optional<quint16> pieceNumber(const QString& piece) {
    if (piece.isEmpty())
        return std::nullopt;
    // 65535 is the largest piece accepted; leading zeros are allowed, so "050" reads as 50.
    quint32 value = 0;
    for (QChar c : piece) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        if (value > 0xFFFF) // stop before the sum can grow further
            return std::nullopt;
    }
    return static_cast<quint16>(value);
}

const QString wildcard = QStringLiteral("*");

} // namespace

QString GameVersion::text() const {
    QStringList numbers;
    for (quint16 part : m_parts)
        numbers << QString::number(part);
    return numbers.join(QLatin1Char('.'));
}

std::optional<GameVersion> GameVersion::read(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    const qint64 size = info.size();
    if (size < 1 || size > maximumExecutableBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read rather than map: a mapping of a file that shrinks while we scan
    // it (the game updating itself) ends the process with SIGBUS.
    const QByteArray bytes = file.read(size);
    if (bytes.isEmpty() || file.error() != QFile::NoError)
        return std::nullopt;
    return parse(bytes);
}

std::optional<GameVersion> GameVersion::parse(QByteArrayView bytes) {
    if (bytes.size() < minimumExecutableBytes || bytes[0] != 'M' || bytes[1] != 'Z')
        return std::nullopt;
    const QByteArrayView key(versionKey, versionKeyBytes);
    std::optional<std::vector<quint16>> first;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype found = bytes.indexOf(key, start);
        if (found < 0)
            break;
        // Advance before judging the hit, or a rejected block would be found again forever.
        start = found + versionKeyBytes;
        const auto candidate = blockVersion(bytes, found);
        if (!candidate)
            continue;
        if (!first)
            first = candidate;
        else if (*candidate != *first)
            return std::nullopt;
    }
    if (!first)
        return std::nullopt;
    return GameVersion(*first);
}

std::optional<QStringList> GameVersion::supportedParts(const QString& pattern) {
    QString rest = pattern;
    if (rest.endsWith(QLatin1Char('s')))
        rest.chop(1);
    // Empty pieces are kept so that "1..2" is refused by pieceNumber rather than read as "1.2".
    const QStringList pieces = rest.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (pieces.size() < 2 || pieces.size() > 4 || pieces.first() == wildcard)
        return std::nullopt;
    for (const QString& piece : pieces) {
        if (piece != wildcard && !pieceNumber(piece))
            return std::nullopt;
    }
    return pieces;
}

std::optional<bool> GameVersion::matches(const QString& pattern) const {
    const auto pieces = supportedParts(pattern);
    if (m_parts.size() != 4 || !pieces)
        return std::nullopt;
    for (qsizetype i = 0; i < pieces->size(); ++i) {
        const QString& piece = pieces->at(i);
        if (piece != wildcard && *pieceNumber(piece) != m_parts[static_cast<std::size_t>(i)])
            return false;
    }
    return true;
}

} // namespace hn
