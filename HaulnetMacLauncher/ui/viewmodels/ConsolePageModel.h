#pragma once

#include "ui/viewmodels/ConsoleDocument.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace hn {

class ContentViewModel;
class ShellModel;

// The console page: the mirrored console text, the texts that depend on
// whether a launch runs, and the follow rule that keeps the newest output in
// view.
class ConsolePageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(hn::ConsoleDocument* document READ document CONSTANT)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY textChanged)
    Q_PROPERTY(QString sessionLabel READ sessionLabel NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)

public:
    ConsolePageModel(ShellModel& model, ContentViewModel& window, QObject* parent = nullptr);

    ConsoleDocument* document() { return &m_document; }
    bool running() const;
    bool empty() const { return m_empty; }
    QString sessionLabel() const;
    QString statusText() const;

    // The follow rule: true when a change of the text should bring the end
    // into view now.
    bool followsTextChanges() const;

signals:
    void stateChanged();
    void textChanged();
    // Scroll the end anchor to the bottom edge, without animation.
    void scrollToEndRequested();

private:
    void textChangedInModel();

    ShellModel& m_model;
    ContentViewModel& m_window;
    ConsoleDocument m_document;
    bool m_empty;
};

} // namespace hn
