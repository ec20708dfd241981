#include "ui/viewmodels/ConsoleDocument.h"

#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace hn {
namespace {

// Enough characters to find the new start of a cut text in the old one
// without false matches in repetitive output; the whole rest is compared
// afterwards anyway.
constexpr qsizetype kProbeLength = 256;
// Repetitive output can hold the probe many times; after this many places
// that do not fit, a reset is cheaper than searching on.
constexpr int kMaximumCandidates = 64;

} // namespace

void ConsoleDocument::attach(QTextDocument* document) {
    m_document = document;
    if (m_document) {
        m_document->setUndoRedoEnabled(false);
        m_document->setPlainText(m_text);
    }
}

void ConsoleDocument::attachTo(QQuickTextDocument* document) {
    attach(document ? document->textDocument() : nullptr);
}

void ConsoleDocument::sync(const QString& text) {
    if (!text.startsWith(m_text)) {
        const qsizetype cut = cutPoint(text);
        if (cut < 0) {
            replace(text);
            return;
        }
        cutFront(cut);
    }
    // What is left of the old text is the new one's beginning.
    if (text.size() > m_text.size())
        append(text.mid(m_text.size()));
}

qsizetype ConsoleDocument::cutPoint(const QString& text) const {
    if (text.isEmpty())
        return -1;
    const QStringView probe = QStringView(text).left(kProbeLength);
    // The kept part starts where the old text still holds the first
    // characters of the new one, and from there the old text must be the
    // new one's beginning (or all of it, when the new text is shorter).
    // A kept part longer than the new text is impossible, so the search
    // starts where the kept part would be exactly as long.
    const qsizetype earliest = std::max<qsizetype>(1, m_text.size() - text.size());
    int tried = 0;
    for (qsizetype at = m_text.indexOf(probe, earliest); at > 0 && tried < kMaximumCandidates;
         at = m_text.indexOf(probe, at + 1), ++tried) {
        const QStringView kept = QStringView(m_text).mid(at);
        const qsizetype common = std::min(kept.size(), text.size());
        if (kept.left(common) == QStringView(text).left(common))
            return at;
    }
    return -1;
}

void ConsoleDocument::append(const QString& chunk) {
    if (chunk.isEmpty())
        return;
    m_text += chunk;
    if (m_document) {
        QTextCursor cursor(m_document);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(chunk);
    }
    emit changed();
}

void ConsoleDocument::cutFront(qsizetype count) {
    count = std::min(count, m_text.size());
    if (count <= 0)
        return;
    m_text.remove(0, count);
    if (m_document) {
        QTextCursor cursor(m_document);
        cursor.setPosition(0);
        cursor.setPosition(static_cast<int>(count), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    emit changed();
}

void ConsoleDocument::replace(const QString& text) {
    m_text = text;
    ++m_resets;
    if (m_document)
        m_document->setPlainText(m_text);
    emit changed();
}

} // namespace hn
