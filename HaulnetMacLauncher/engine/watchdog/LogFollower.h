#pragma once

#include <QByteArray>
#include <QList>
#include <QStringDecoder>
#include <vector>

namespace hn {

class RegularFile;

// Follows a log that the game or the client keeps appending to: each read takes at most a
// bound of what the log gained since the last one, so a poll costs the same for a log of a
// gigabyte as for a small one, and what an earlier read found stays found. A needle split
// between two reads is found too. A log that became shorter than what was read was written
// anew, and is followed again from the start, as if nothing had been read.
class LogFollower {
public:
    // `needles` are ASCII, so a byte search finds exactly what a search of the decoded text
    // would. `start` is where the log begins to count: what it held before is never read.
    explicit LogFollower(QList<QByteArray> needles, qint64 start = 0);

    // Reads at most `bound` of the bytes `file` gained; how many it read.
    qint64 follow(const RegularFile& file, qint64 bound);

    bool saw(qsizetype needle) const { return m_seen[needle]; }
    // Whether all that was read is well-formed UTF-8 so far (a character cut by the end of a
    // read is checked with the next one). A log that is not says nothing.
    bool wellFormed() const { return !m_decoder.hasError(); }
    // Whether the last read reached the end the file had when it was opened.
    bool caughtUp() const { return m_caughtUp; }

private:
    void restart();
    void search(QByteArrayView bytes);
    void validate(QByteArrayView bytes);

    QList<QByteArray> m_needles;
    qsizetype m_overlap = 0; // the longest needle less one byte
    qint64 m_start;
    qint64 m_offset;
    QByteArray m_tail; // the last m_overlap bytes read
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    std::vector<bool> m_seen;
    bool m_caughtUp = false;
};

} // namespace hn
