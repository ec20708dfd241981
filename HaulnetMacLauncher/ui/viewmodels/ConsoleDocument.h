#pragma once

#include "engine/launch/ConsoleEdit.h"

#include <QObject>
#include <QPointer>
// Complete: the views see the type of attachTo's argument.
#include <QQuickTextDocument>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>

class QTextDocument;

namespace hn {

// Keeps the text document a view shows in step with the console text by the
// model's own edits: appended text is inserted at the end and a cut removes
// characters from the start, so a long console is never laid out again as a
// whole on each line of output, and nothing here holds a copy of the text to
// find out what changed. Only a replacement (a clear, a text set anew) resets
// the document.
class ConsoleDocument : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
public:
    // `currentText` gives the whole console text when a document is attached.
    explicit ConsoleDocument(std::function<QString()> currentText = {}, QObject* parent = nullptr);

    // The document to keep in step; it is filled with the current text.
    void attach(QTextDocument* document);
    // The document of a QML TextEdit (its textDocument property).
    Q_INVOKABLE void attachTo(QQuickTextDocument* document);

    void apply(const ConsoleEdit& edit);

    // How many times the document was reset as a whole (for tests and the
    // benchmark: appends and cuts must not count).
    int resets() const { return m_resets; }

signals:
    void changed();

private:
    std::function<QString()> m_currentText;
    QPointer<QTextDocument> m_document;
    int m_resets = 0;
};

} // namespace hn
