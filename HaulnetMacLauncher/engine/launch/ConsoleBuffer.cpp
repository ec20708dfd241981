#include "engine/launch/ConsoleBuffer.h"

#include <QTextBoundaryFinder>

namespace hn {
namespace {

// Grapheme boundaries inside `text`, which must start at a boundary of the whole console.
class Graphemes {
public:
    explicit Graphemes(QStringView text)
        : m_finder(QTextBoundaryFinder::Grapheme, text.data(), text.size()) {}

    qsizetype count() {
        qsizetype n = 0;
        m_finder.toStart();
        while (m_finder.toNextBoundary() >= 0)
            ++n;
        return n;
    }
    // Where the character `index` (counted from 0) starts.
    qsizetype startOf(qsizetype index) {
        m_finder.toStart();
        for (qsizetype n = 0; n < index; ++n)
            m_finder.toNextBoundary();
        return m_finder.position();
    }
    // Where the `back`-th character counted from the end starts, or -1 when the text has
    // fewer characters.
    qsizetype startFromEnd(qsizetype back) {
        m_finder.toEnd();
        for (qsizetype n = 0; n < back; ++n)
            if (m_finder.toPreviousBoundary() < 0)
                return -1;
        return m_finder.position();
    }

private:
    QTextBoundaryFinder m_finder;
};

// A position at or before `position` where a character surely begins: just after a line
// feed (nothing joins across one), else the start of the text.
qsizetype safeStartBefore(const QString& text, qsizetype position) {
    if (position <= 0)
        return 0;
    const qsizetype lf = text.lastIndexOf(QLatin1Char('\n'), position - 1);
    return lf < 0 ? 0 : lf + 1;
}

} // namespace

ConsoleBuffer::ConsoleBuffer(qsizetype cutAt, qsizetype keep) : m_cutAt(cutAt), m_keep(keep) {}

void ConsoleBuffer::append(const QString& text) {
    if (text.isEmpty())
        return;
    const qsizetype oldSize = m_text.size();
    m_text += text;
    // Only the last line can join the new text (a CR before an LF, an accent after a letter).
    const qsizetype lineCount = Graphemes(QStringView(m_text).sliced(m_lineStart)).count();
    m_count += lineCount - m_lineCount;
    const qsizetype lastLf = text.lastIndexOf(QLatin1Char('\n'));
    if (lastLf < 0) {
        m_lineCount = lineCount;
    } else {
        m_lineStart = oldSize + lastLf + 1;
        m_lineCount = Graphemes(QStringView(m_text).sliced(m_lineStart)).count();
    }
    if (m_count >= m_cutAt)
        cut();
}

void ConsoleBuffer::setText(const QString& text) {
    m_text = text;
    m_count = Graphemes(m_text).count();
    m_lineStart = safeStartBefore(m_text, m_text.size());
    m_lineCount = Graphemes(QStringView(m_text).sliced(m_lineStart)).count();
    if (m_count >= m_cutAt)
        cut();
}

void ConsoleBuffer::cut() {
    const qsizetype position = Graphemes(m_text).startOf(m_count - m_keep);
    m_text.remove(0, position);
    m_count = m_keep;
    if (m_lineStart >= position) {
        m_lineStart -= position;
    } else {
        m_lineStart = 0;
        m_lineCount = m_count;
    }
}

QString ConsoleBuffer::tail(qsizetype characters) const {
    if (characters >= m_count)
        return m_text;
    return tailOf(m_text, characters);
}

QString ConsoleBuffer::tailOf(const QString& text, qsizetype characters) {
    if (characters <= 0)
        return QString();
    // Look back far enough to hold `characters` characters, starting at a known boundary;
    // a character takes at least one code unit, so start with that many and widen.
    for (qsizetype span = characters;; span *= 2) {
        const qsizetype start = safeStartBefore(text, text.size() - span);
        const qsizetype offset =
            Graphemes(QStringView(text).sliced(start)).startFromEnd(characters);
        if (offset >= 0)
            return text.sliced(start + offset);
        if (start == 0)
            return text;
    }
}

std::optional<LaunchIssue> ConsoleBuffer::classifyTail() const {
    return LaunchIssues::classify(tail(classificationWindow));
}

} // namespace hn
