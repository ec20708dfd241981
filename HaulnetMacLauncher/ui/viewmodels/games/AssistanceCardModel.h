#pragma once

#include "engine/core/LaunchIssue.h"
#include "engine/l10n/LocalizedMessage.h"
#include "ui/viewmodels/games/MicrophonePrivacyPane.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>
#include <optional>

namespace hn {

class GamesModel;
class ShellModel;

// The card that explains the current launch issue and offers its fix-it
// buttons. The page that shows it says where its settings and diagnostics
// buttons lead.
class AssistanceCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    // The buttons before the spacer, left to right: {"id", "text"} maps.
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY changed)
    Q_PROPERTY(QString dismissText READ dismissText NOTIFY changed)
    // Why the privacy pane did not open; empty when there is nothing to say.
    Q_PROPERTY(QString note READ note NOTIFY changed)

public:
    struct Callbacks {
        std::function<void()> settings;
        std::function<void()> diagnostics;
    };

    AssistanceCardModel(ShellModel& shell, GamesModel& details, MicrophonePrivacyPane pane,
                        Callbacks callbacks, QObject* parent = nullptr);

    // The ids of the buttons before the spacer for `issue`: the privacy pane
    // only for the microphone, then settings and diagnostics.
    static QStringList buttonIds(LaunchIssue issue);

    std::optional<LaunchIssue> issue() const;
    bool visible() const { return issue().has_value(); }
    QString title() const;
    QString detail() const;
    QVariantList buttons() const;
    QString dismissText() const;
    QString note() const;

    // One of the ids of buttonIds(); an id the current issue does not offer
    // does nothing.
    Q_INVOKABLE void press(const QString& id);
    Q_INVOKABLE void dismiss();

    // Reads the model again; `changed` follows when the card shows something new.
    void refresh();

signals:
    void changed();

private:
    QVariantMap snapshot() const;

    ShellModel& m_shell;
    GamesModel& m_details;
    MicrophonePrivacyPane m_pane;
    Callbacks m_callbacks;
    std::optional<LaunchIssue> m_shownIssue;
    std::optional<LocalizedMessage> m_note;
    QVariantMap m_shown;
};

} // namespace hn
