#pragma once

#include "engine/l10n/LocalizedMessage.h"
#include "platform/core/MicrophoneAccess.h"
#include "ui/viewmodels/games/MicrophonePrivacyPane.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>
#include <memory>
#include <optional>

namespace hn {

// The sheet that explains why the CB radio needs the microphone and gets the
// access before a launch. Its form follows the authorization status: not
// determined (ask), restricted or denied (send the user to the privacy
// settings), authorized (done). It reports to its owner through `finished`
// and `later`; the owner decides what follows.
class MicrophoneOnboardingModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(int status READ status NOTIFY changed)
    Q_PROPERTY(bool authorized READ authorized NOTIFY changed)
    Q_PROPERTY(bool requesting READ requesting NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // Empty when the status needs no note.
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(bool showsLater READ showsLater NOTIFY changed)
    Q_PROPERTY(QString primaryText READ primaryText NOTIFY changed)
    // Both buttons and the interactive dismissal wait while a request is open.
    Q_PROPERTY(bool buttonsEnabled READ buttonsEnabled NOTIFY changed)
    // Why the privacy settings did not open; empty when there is nothing to say.
    Q_PROPERTY(QString paneNote READ paneNote NOTIFY changed)

public:
    MicrophoneOnboardingModel(MicrophoneAccess& access, MicrophonePrivacyPane pane,
                              QObject* parent = nullptr);
    ~MicrophoneOnboardingModel() override;

    // The platform's numbers: 0 not determined, 1 restricted, 2 denied, 3 authorized.
    int status() const { return static_cast<int>(m_status); }
    MicrophoneAuthorization authorization() const { return m_status; }
    bool authorized() const { return m_status == MicrophoneAuthorization::authorized; }
    bool denied() const;
    bool requesting() const { return m_requesting; }

    QString symbol() const;
    QString caption() const;
    QString title() const;
    QString note() const;
    bool showsLater() const { return !authorized(); }
    QString primaryText() const;
    bool buttonsEnabled() const { return !m_requesting; }
    QString paneNote() const;

    // The sheet appears: its state starts afresh from the current status.
    Q_INVOKABLE void reset();
    // The primary button (also Return): finish, open the privacy settings or
    // ask, by status.
    Q_INVOKABLE void primary();
    // The secondary button.
    Q_INVOKABLE void postpone();
    // The application became active again (the user may come back from the
    // system settings): the status is read anew. No callback runs by itself.
    Q_INVOKABLE void reread();
    // The language changed.
    void retranslate() { emit changed(); }

signals:
    void changed();
    void finished();
    void later();

private:
    void requestAccess();
    void applicationStateChanged(Qt::ApplicationState state);

    MicrophoneAccess& m_access;
    MicrophonePrivacyPane m_pane;
    MicrophoneAuthorization m_status;
    bool m_requesting = false;
    std::optional<LocalizedMessage> m_paneNote;
    // Tells a request's answer whether this model still exists.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace hn
