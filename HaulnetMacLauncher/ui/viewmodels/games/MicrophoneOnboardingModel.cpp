/*
 * Drives the microphone sheet from one stored authorization status, from which its texts, symbol
 * and buttons are derived. reset(), reread() and the answer to a request each read that status
 * anew from the access object and emit changed(). primary() picks its action by the status, and
 * while a request is open m_requesting blocks reset() and both buttons' actions.
 */
#include "ui/viewmodels/games/MicrophoneOnboardingModel.h"

#include "engine/l10n/L.h"

#include <QGuiApplication>

namespace hn {

MicrophoneOnboardingModel::MicrophoneOnboardingModel(MicrophoneAccess& access,
                                                     MicrophonePrivacyPane pane, QObject* parent)
    : QObject(parent), m_access(access), m_pane(std::move(pane)), m_status(access.status()) {
    // qGuiApp is null when no application object exists; the status is then not reread on
    // activation.
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                &MicrophoneOnboardingModel::applicationStateChanged);
    }
}

// A request's answer may arrive after this object is gone. The callback holds its own share of the
// flag, so it can still read it then.
MicrophoneOnboardingModel::~MicrophoneOnboardingModel() {
    *m_alive = false;
}

// Restricted and denied share the button that leads to the settings; note() tells them apart.
bool MicrophoneOnboardingModel::denied() const {
    return m_status == MicrophoneAuthorization::denied ||
           m_status == MicrophoneAuthorization::restricted;
}

QString MicrophoneOnboardingModel::symbol() const {
    return authorized() ? QStringLiteral("checkmark") : QStringLiteral("mic.fill");
}

QString MicrophoneOnboardingModel::caption() const {
    return authorized() ? L(QStringLiteral("MIKROFON")) : L(QStringLiteral("ELSŐ INDÍTÁS"));
}

QString MicrophoneOnboardingModel::title() const {
    return authorized() ? L(QStringLiteral("A mikrofon készen áll."))
                        : L(QStringLiteral("Egy engedély, és indulhatunk."));
}

QString MicrophoneOnboardingModel::note() const {
    // The keys are the whole sentences; one literal each, so the table check sees them.
    // clang-format off
    switch (m_status) {
    case MicrophoneAuthorization::restricted:
        return L(QStringLiteral("A mikrofonhozzáférést rendszerkorlátozás tiltja. A játék indításához ezt előbb fel kell oldani."));
    case MicrophoneAuthorization::denied:
        return L(QStringLiteral("Engedélyezd a Haulnet Mac Launcher mikrofonját az Adatvédelem és biztonság → Mikrofon alatt, majd indítsd újra a launchert, ha a macOS kéri."));
    default:
        return {};
    }
    // clang-format on
}

QString MicrophoneOnboardingModel::primaryText() const {
    if (authorized())
        return L(QStringLiteral("Kész"));
    if (denied())
        return L(QStringLiteral("Rendszerbeállítások"));
    return L(QStringLiteral("Mikrofon engedélyezése"));
}

QString MicrophoneOnboardingModel::paneNote() const {
    return m_paneNote ? m_paneNote->text() : QString();
}

void MicrophoneOnboardingModel::reset() {
    if (m_requesting)
        return;
    m_status = m_access.status();
    m_paneNote.reset();
    emit changed();
}

void MicrophoneOnboardingModel::primary() {
    if (m_requesting)
        return;
    if (authorized()) {
        emit finished();
    } else if (denied()) {
        // A successful open returns no message, which also clears the note of an earlier failure.
        m_paneNote = m_pane.open();
        emit changed();
    } else {
        requestAccess();
    }
}

void MicrophoneOnboardingModel::postpone() {
    if (m_requesting || authorized())
        return;
    emit later();
}

void MicrophoneOnboardingModel::reread() {
    m_status = m_access.status();
    emit changed();
}

void MicrophoneOnboardingModel::requestAccess() {
    // Set before the call: if the answer came at once, setting it afterwards would leave the
    // buttons disabled for good.
    m_requesting = true;
    emit changed();
    // The granted flag is not used: the status read afterwards decides.
    m_access.requestAccess([this, alive = m_alive](bool) {
        if (!*alive)
            return;
        m_status = m_access.status();
        m_requesting = false;
        emit changed();
        // Sent last, when the status and the flag are settled. After a refusal nothing is reported
        // to the owner, and the sheet stays in its denied form.
        if (authorized())
            emit finished();
    });
}

void MicrophoneOnboardingModel::applicationStateChanged(Qt::ApplicationState state) {
    // Access granted in the system settings only changes the sheet to its authorized form;
    // finished() waits for the primary button.
    if (state == Qt::ApplicationActive)
        reread();
}

} // namespace hn
