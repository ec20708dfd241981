#pragma once

#include <QObject>
#include <QPointer>
// Complete: the views see the type of attachTo's argument.
#include <QQuickTextDocument>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

class QTextDocument;

namespace hn {

// Mirrors the console text into the text document a view shows, by edits:
// appended text is inserted at the end and a cut removes characters from the
// start, so a long console is never laid out again as a whole on each line
// of output. Only a text that is neither (a clear, a replacement) resets the
// document.
class ConsoleDocument : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
public:
    using QObject::QObject;

    // The document to keep in step; it is filled with the current text.
    void attach(QTextDocument* document);
    // The document of a QML TextEdit (its textDocument property).
    Q_INVOKABLE void attachTo(QQuickTextDocument* document);

    QString text() const { return m_text; }

    // Brings the mirror to `text`, the whole new console text, with the
    // smallest edits the common cases allow (see the class comment).
    void sync(const QString& text);

    void append(const QString& chunk);
    void cutFront(qsizetype count);
    void replace(const QString& text);

    // How many times the document was reset as a whole (for tests and the
    // benchmark: appends and cuts must not count).
    int resets() const { return m_resets; }

signals:
    void changed();

private:
    // Characters of the old text dropped from its start when `text` is the
    // old text cut at its start and then extended; -1 when it is not.
    qsizetype cutPoint(const QString& text) const;

    QString m_text;
    QPointer<QTextDocument> m_document;
    int m_resets = 0;
};

} // namespace hn
