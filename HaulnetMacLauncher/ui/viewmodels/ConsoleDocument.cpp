/*
 * Carries console edits over to the attached text document and announces them with changed(), also
 * while no document is attached.
 */
#include "ui/viewmodels/ConsoleDocument.h"

#include <QQuickTextDocument>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace hn {

ConsoleDocument::ConsoleDocument(std::function<QString()> currentText, QObject* parent)
    : QObject(parent), m_currentText(std::move(currentText)) {}

void ConsoleDocument::attach(QTextDocument* document) {
    m_document = document;
    if (m_document) {
        m_document->setUndoRedoEnabled(false);
        // Text that arrived before the attachment is caught up here, so edits applied earlier
        // without a document are not lost.
        m_document->setPlainText(m_currentText ? m_currentText() : QString());
    }
}

void ConsoleDocument::attachTo(QQuickTextDocument* document) {
    attach(document ? document->textDocument() : nullptr);
}

void ConsoleDocument::apply(const ConsoleEdit& edit) {
    if (edit.replaces) {
        ++m_resets;
        if (m_document)
            m_document->setPlainText(edit.appended);
        emit changed();
        return;
    }
    if (edit.appended.isEmpty() && edit.removed <= 0)
        return;
    if (m_document) {
        QTextCursor cursor(m_document);
        // The append goes first, so the cut counts from the start of the joined text.
        if (!edit.appended.isEmpty()) {
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(edit.appended);
        }
        if (edit.removed > 0) {
            cursor.setPosition(0);
            // characterCount() includes the closing paragraph separator, hence the minus one: for
            // "abc" it is 4, and a cut of 10 ends at 3.
            const qsizetype end =
                std::min<qsizetype>(edit.removed, m_document->characterCount() - 1);
            cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
    emit changed();
}

} // namespace hn
