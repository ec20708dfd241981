#include "engine/launch/ConsoleBuffer.h"

#include "engine/launch/Graphemes.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <limits>

namespace hn {
namespace {

// Where the `back`-th character counted from the end of `text` starts, or -1 when the text
// has fewer; `text` must start at a boundary of the whole console.
qsizetype startFromEnd(QStringView text, qsizetype back) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    finder.toEnd();
    for (qsizetype n = 0; n < back; ++n)
        if (finder.toPreviousBoundary() < 0)
            return -1;
    return finder.position();
}

// A position at or before `position` where a character surely begins: just after a line
// feed (nothing joins across one), else the start of the text.
qsizetype safeStartBefore(const QString& text, qsizetype position) {
    if (position <= 0)
        return 0;
    const qsizetype lf = text.lastIndexOf(QLatin1Char('\n'), position - 1);
    return lf < 0 ? 0 : lf + 1;
}

} // namespace

ConsoleBuffer::ConsoleBuffer(qsizetype cutAt, qsizetype keep, qsizetype window,
                             qsizetype cutAtUnits, qsizetype keepUnits)
    : m_cutAt(cutAt), m_keep(std::max<qsizetype>(1, keep)),
      m_window(std::max<qsizetype>(1, window)), m_cutAtUnits(cutAtUnits), m_keepUnits(keepUnits) {}

namespace {
constexpr qsizetype everything = std::numeric_limits<qsizetype>::max();
} // namespace

ConsoleEdit ConsoleBuffer::append(const QString& text) {
    if (text.isEmpty())
        return {};
    m_text += text;
    // Everything before the last character stays as it was; the last one may join the new
    // text (a CR before an LF, an accent after a letter) and is counted again with it, from
    // the clean start before it.
    const Graphemes::Walk joined =
        Graphemes::walk(QStringView(m_text).sliced(m_anchor), everything);
    m_count += joined.characters - m_anchorCount;
    // The last character was at most `longestCharacter` long before: what is cut of it now
    // came with this text.
    ConsoleEdit edit{text.chopped(takeEnd(m_anchor, joined))};
    if (full())
        edit.removed = cut();
    return edit;
}

qsizetype ConsoleBuffer::takeEnd(qsizetype from, const Graphemes::Walk& walked) {
    m_anchor = from + walked.cleanPosition;
    m_anchorCount = walked.characters - walked.cleanIndex;
    const qsizetype last = from + walked.lastStart;
    if (walked.characters == 0 || m_text.size() - last <= longestCharacter)
        return 0;
    // Every append walks the last character again, as more may join it: one without end
    // would cost each append its whole length, and the console all of it in memory.
    qsizetype end = last + longestCharacter;
    if (m_text.at(end - 1).isHighSurrogate())
        --end;
    const qsizetype removed = m_text.size() - end;
    m_text.truncate(end);
    return removed;
}

ConsoleEdit ConsoleBuffer::setText(const QString& text) {
    m_text = text;
    const Graphemes::Walk all = Graphemes::walk(m_text, everything);
    m_count = all.characters;
    takeEnd(0, all);
    m_dropped = 0;
    resetWindow();
    m_phrases.restart(0);
    if (full())
        cut();
    return {m_text, 0, true};
}

qsizetype ConsoleBuffer::cut() {
    // As much as the bound that was reached asks for, or both when both were.
    const qsizetype characters = m_count >= m_cutAt ? m_count - m_keep : 0;
    const qsizetype units = m_text.size() >= m_cutAtUnits ? m_text.size() - m_keepUnits : 0;
    const Graphemes::Walk removed = Graphemes::walk(m_text, characters, units);
    const qsizetype removedCharacters = removed.characters;
    const qsizetype position = removed.position;
    if (removedCharacters <= 0)
        return 0;
    m_text.remove(0, position);
    m_dropped += position;
    m_count -= removedCharacters;
    m_anchor -= position;
    if (m_anchor < 0) {
        m_anchor = 0; // the start of the text is a clean start
        m_anchorCount = m_count;
    }
    if (m_windowCleanIndex >= removedCharacters) {
        m_windowStart -= position;
        m_windowIndex -= removedCharacters;
        m_windowClean -= position;
        m_windowCleanIndex -= removedCharacters;
    } else {
        resetWindow();
    }
    return position;
}

void ConsoleBuffer::resetWindow() {
    m_windowStart = 0;
    m_windowIndex = 0;
    m_windowClean = 0;
    m_windowCleanIndex = 0;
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
        const qsizetype offset = startFromEnd(QStringView(text).sliced(start), characters);
        if (offset >= 0)
            return text.sliced(start + offset);
        if (start == 0)
            return text;
    }
}

void ConsoleBuffer::moveWindow() {
    const qsizetype target = std::max<qsizetype>(0, m_count - m_window);
    if (target < m_windowIndex)
        resetWindow();
    // Appending never moves the boundaries before the last character, so the walk goes on
    // from the clean start before the window's old start.
    const Graphemes::Walk walked =
        Graphemes::walk(QStringView(m_text).sliced(m_windowClean), target - m_windowCleanIndex);
    m_windowStart = m_windowClean + walked.position;
    m_windowIndex = target;
    m_windowClean += walked.cleanPosition;
    m_windowCleanIndex += walked.cleanIndex;
}

std::optional<LaunchIssue> ConsoleBuffer::classifyTail() {
    moveWindow();
    const qsizetype windowStart = m_dropped + m_windowStart;
    // What the phrases have not read yet, from the window on: an earlier phrase lies
    // outside it anyway.
    if (m_phrases.position() < windowStart)
        m_phrases.restart(windowStart);
    m_phrases.feed(QStringView(m_text).sliced(m_phrases.position() - m_dropped));
    return m_phrases.classifyFrom(windowStart);
}

} // namespace hn
