/*
 * Turns the current launch issue into a card's texts and buttons, and carries out its button
 * presses. Signals from both models lead to refresh(), which builds a new snapshot and emits
 * changed only when it differs from the last one. The getters read the issue afresh from the
 * details model; only the note left by the privacy pane is kept here between calls.
 */
#include "ui/viewmodels/games/AssistanceCardModel.h"

#include "engine/l10n/L.h"
#include "ui/viewmodels/ShellModel.h"
#include "ui/viewmodels/games/GamesModel.h"

namespace hn {
namespace {

const QString kPrivacy = QStringLiteral("privacy");
const QString kSettings = QStringLiteral("settings");
const QString kDiagnostics = QStringLiteral("diagnostics");

QString buttonText(const QString& id) {
    if (id == kPrivacy)
        return L(QStringLiteral("help.microphone.open"));
    if (id == kSettings)
        return L(QStringLiteral("Beállítások"));
    return L(QStringLiteral("diagnostics.open"));
}

} // namespace

AssistanceCardModel::AssistanceCardModel(ShellModel& shell, GamesModel& details,
                                         MicrophonePrivacyPane pane, Callbacks callbacks,
                                         QObject* parent)
    : QObject(parent), m_shell(shell), m_details(details), m_pane(std::move(pane)),
      m_callbacks(std::move(callbacks)), m_shownIssue(details.issue()) {
    connect(&m_details, &GamesModel::changed, this, &AssistanceCardModel::refresh);
    connect(&m_shell, &ShellModel::stateChanged, this, &AssistanceCardModel::refresh);
    // Taken here so that the first signal is compared with what the card already shows.
    m_shown = snapshot();
}

// The visible property is not in the map, yet its changes are noticed: buttons is empty exactly
// when there is no issue.
QVariantMap AssistanceCardModel::snapshot() const {
    return {
        {QStringLiteral("title"), title()},     {QStringLiteral("detail"), detail()},
        {QStringLiteral("buttons"), buttons()}, {QStringLiteral("dismiss"), dismissText()},
        {QStringLiteral("note"), note()},
    };
}

QStringList AssistanceCardModel::buttonIds(LaunchIssue issue) {
    QStringList ids;
    if (issue == LaunchIssue::microphone)
        ids << kPrivacy;
    return ids << kSettings << kDiagnostics;
}

std::optional<LaunchIssue> AssistanceCardModel::issue() const {
    return m_details.issue();
}

QString AssistanceCardModel::title() const {
    const auto shown = issue();
    return shown ? LaunchIssues::title(*shown) : QString();
}

QString AssistanceCardModel::detail() const {
    const auto shown = issue();
    return shown ? LaunchIssues::detail(*shown) : QString();
}

QVariantList AssistanceCardModel::buttons() const {
    QVariantList list;
    if (const auto shown = issue()) {
        for (const QString& id : buttonIds(*shown))
            list << QVariantMap{{QStringLiteral("id"), id},
                                {QStringLiteral("text"), buttonText(id)}};
    }
    return list;
}

QString AssistanceCardModel::dismissText() const {
    return L(QStringLiteral("help.dismiss"));
}

QString AssistanceCardModel::note() const {
    return m_note ? m_note->text() : QString();
}

void AssistanceCardModel::press(const QString& id) {
    const auto shown = issue();
    // Past this check the id is one of three, so the last branch below needs no comparison with
    // kDiagnostics.
    if (!shown || !buttonIds(*shown).contains(id))
        return;
    if (id == kPrivacy) {
        // Each attempt replaces the note of the one before, and refresh() brings the result to the
        // card.
        m_note = m_pane.open();
        refresh();
    } else if (id == kSettings) {
        if (m_callbacks.settings)
            m_callbacks.settings();
    } else if (m_callbacks.diagnostics) {
        m_callbacks.diagnostics();
    }
}

void AssistanceCardModel::dismiss() {
    m_shell.clearIssue();
}

void AssistanceCardModel::refresh() {
    // A note belongs to the issue it was given for.
    const auto current = issue();
    // Must come before the snapshot, or the old note would appear with the new issue: going from
    // microphone to no issue drops it, while a signal with the issue unchanged keeps it.
    if (current != m_shownIssue) {
        m_shownIssue = current;
        m_note.reset();
    }
    QVariantMap now = snapshot();
    if (now == m_shown)
        return;
    m_shown = std::move(now);
    emit changed();
}

} // namespace hn
