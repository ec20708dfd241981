/*
 * Passes the model's text edits to the console document and turns changes of the model and the
 * window into the signals the page binds to. The document pulls the whole text from the model when
 * a view attaches, and follows by edits from then on.
 */
#include "ui/viewmodels/ConsolePageModel.h"

#include "engine/l10n/L.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/ShellModel.h"

namespace hn {

ConsolePageModel::ConsolePageModel(ShellModel& model, ContentViewModel& window, QObject* parent)
    : QObject(parent), m_model(model), m_window(window),
      m_document([this] { return m_model.logText(); }), m_empty(model.logText().isEmpty()) {
    connect(&m_model, &ShellModel::logTextEdited, &m_document, &ConsoleDocument::apply);
    connect(&m_model, &ShellModel::logTextChanged, this, &ConsolePageModel::textChangedInModel);
    connect(&m_model, &ShellModel::stateChanged, this, &ConsolePageModel::stateChanged);
    // The label is translated when read and notifies through stateChanged, so a change of language
    // has to raise that signal too.
    connect(&m_window, &ContentViewModel::textsChanged, this, &ConsolePageModel::stateChanged);
    // Switching following on jumps to the end at once; switching it off
    // leaves the view where it is.
    connect(&m_window, &ContentViewModel::followLogChanged, this, [this] {
        if (m_window.followLog())
            emit scrollToEndRequested();
    });
}

bool ConsolePageModel::running() const {
    return m_model.isRunning();
}

QString ConsolePageModel::sessionLabel() const {
    return running() ? L(QStringLiteral("Aktív munkamenet")) : L(QStringLiteral("Indítási napló"));
}

QString ConsolePageModel::statusText() const {
    return m_model.statusText();
}

bool ConsolePageModel::followsTextChanges() const {
    return m_window.followLog();
}

void ConsolePageModel::textChangedInModel() {
    const bool empty = m_model.logText().isEmpty();
    // textChanged marks only the switch between empty and filled. Three lines added to an empty
    // console give one textChanged, but three scroll requests while following is on.
    if (empty != m_empty) {
        m_empty = empty;
        emit textChanged();
    }
    if (followsTextChanges())
        emit scrollToEndRequested();
}

} // namespace hn
