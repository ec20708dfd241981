#include "engine/session/BoundedLog.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace hn {

void BoundedLog::append(const QString& text) {
    m_text += text;
    if (m_text.size() > m_trimAt)
        trim();
}

const QString& BoundedLog::text() const {
    trim();
    return m_text;
}

bool BoundedLog::contains(const QString& needle) const {
    return m_text.contains(needle) && text().contains(needle);
}

bool BoundedLog::containsFollowedBy(const QString& piece, const QString& needle) const {
    if (piece.contains(needle) || contains(needle))
        return true;
    // What is left is a needle that begins in the kept text and ends in the piece, so
    // only the seam is searched, and the exact cut is made only when the seam holds it.
    const qsizetype reach = needle.size() - 1;
    const auto seam = [&](const QString& kept) {
        return (kept.right(reach) + piece.left(reach)).contains(needle);
    };
    return reach > 0 && seam(m_text) && seam(text());
}

void BoundedLog::clear() {
    m_text.clear();
    m_trimAt = 2 * m_limit;
}

void BoundedLog::trim() const {
    // Every cluster is at least one code unit, so a short text is within the bound.
    if (m_text.size() > m_limit) {
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, m_text);
        clusters.toEnd();
        qsizetype start = m_text.size();
        for (qsizetype counted = 0; counted < m_limit && start > 0; ++counted)
            start = std::max<qsizetype>(clusters.toPreviousBoundary(), 0);
        m_text.remove(0, start);
    }
    m_trimAt = std::max(2 * m_limit, m_text.size() + m_limit);
}

} // namespace hn
