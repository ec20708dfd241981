#pragma once

#include <QString>

namespace hn {

// The last `limit` user-perceived characters (grapheme clusters) of all text
// appended. Cutting is exact whenever the text is read; between reads the
// buffer may run up to `limit` code units over, so a stream of small pieces
// costs a bounded amount per character instead of a recount per piece.
class BoundedLog {
public:
    explicit BoundedLog(qsizetype limit) : m_limit(limit), m_trimAt(2 * limit) {}

    void append(const QString& text);
    const QString& text() const;
    // Whether text() contains `needle`. The untrimmed buffer is searched
    // first: when it lacks the needle, its exact end lacks it too, and no cut
    // is needed to tell.
    bool contains(const QString& needle) const;
    // Whether text() followed by the whole of `piece` contains `needle`: asked before
    // `piece` is appended, so a needle far from the end of a large piece is not cut off
    // together with the old text.
    bool containsFollowedBy(const QString& piece, const QString& needle) const;
    void clear();

private:
    void trim() const;

    qsizetype m_limit;
    mutable QString m_text;
    mutable qsizetype m_trimAt;
};

} // namespace hn
