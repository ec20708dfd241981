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
