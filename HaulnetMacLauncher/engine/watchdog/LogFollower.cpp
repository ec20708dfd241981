/*
 * Searches a growing file for fixed byte strings, reading just what was added since the last call.
 * Each read is checked for valid text and searched together with a short tail of the one before,
 * and the strings found stay marked until the file shrinks.
 */
#include "engine/watchdog/LogFollower.h"

#include "platform/core/RegularFile.h"

#include <algorithm>

namespace hn {
namespace {

// The decoder only checks the bytes; its text goes to a small buffer used again and again.
constexpr qsizetype validationSlice = 64 * 1024;

} // namespace

LogFollower::LogFollower(QList<QByteArray> needles, qint64 start)
    : m_needles(std::move(needles)), m_start(start), m_offset(start),
      m_seen(m_needles.size(), false) {
    // A string cut by a read boundary has at most its length less one in the earlier part: for
    // lengths 4 and 9 the overlap is 8.
    for (const QByteArray& needle : m_needles)
        m_overlap = std::max(m_overlap, needle.size() - 1);
}

qint64 LogFollower::follow(const RegularFile& file, qint64 bound) {
    // A file shorter than the offset was cut or replaced, so old finds no longer hold.
    if (file.size() < m_offset)
        restart();
    const qint64 count = std::min(bound, file.size() - m_offset);
    // Nothing new counts as an empty read, not a failed one, so m_caughtUp is still brought up to
    // date.
    const std::optional<QByteArray> bytes = count > 0 ? file.read(m_offset, count) : QByteArray();
    if (!bytes)
        return 0;
    validate(*bytes);
    search(*bytes);
    m_offset += bytes->size();
    m_caughtUp = m_offset >= file.size();
    return bytes->size();
}

void LogFollower::restart() {
    m_offset = m_start;
    m_tail.clear();
    m_decoder.resetState();
    std::fill(m_seen.begin(), m_seen.end(), false);
}

// "Map lo" at the end of one read and "aded" at the start of the next meet in the seam. After a
// read shorter than the overlap the tail is taken from the seam, so a string spread over several
// small reads is found too.
void LogFollower::search(QByteArrayView bytes) {
    // Across the seam with the last read first, then within this one.
    const QByteArray seam = m_tail + bytes.first(std::min(m_overlap, bytes.size())).toByteArray();
    for (qsizetype i = 0; i < m_needles.size(); ++i)
        if (!m_seen[i])
            m_seen[i] = seam.contains(m_needles[i]) || bytes.contains(m_needles[i]);
    m_tail =
        bytes.size() >= m_overlap ? bytes.last(m_overlap).toByteArray() : seam.right(m_overlap);
}

// The decoder keeps its state between slices and calls, so a character split at a boundary is no
// error.
void LogFollower::validate(QByteArrayView bytes) {
    std::vector<QChar> text(m_decoder.requiredSpace(validationSlice));
    for (qsizetype at = 0; at < bytes.size() && wellFormed(); at += validationSlice)
        m_decoder.appendToBuffer(
            text.data(), bytes.sliced(at).first(std::min(validationSlice, bytes.size() - at)));
}

} // namespace hn
