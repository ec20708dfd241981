#pragma once

#include "engine/l10n/LocalizedMessage.h"
#include "engine/profile/SettingsTransfer.h"

#include <QObject>
#include <QStringList>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>
#include <optional>

namespace hn {

class Panels;
class SettingsModel;
class ShellModel;

// The settings page's card that exports every launcher setting to a file
// the user picks and imports such a file after a confirmation naming the
// bottles and game folders it lacks on this machine. An import is applied
// only after a backup of the current settings has been written, as one write
// of the store; when the store cannot be written, the settings stay as they
// were and the card says so.
class SettingsTransferView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool showConfirmation READ showConfirmation NOTIFY changed)
    Q_PROPERTY(QString confirmationMessage READ importConfirmationMessage NOTIFY changed)
    // The last outcome in the current language; empty before the first one.
    Q_PROPERTY(QString resultText READ resultText NOTIFY changed)

public:
    static inline const QString exportFileName = QStringLiteral("Haulnet-Settings.json");
    static inline const QString backupFolderName = QStringLiteral("SettingsBackups");
    // One byte past the decoder's bound, so a longer file is refused without
    // being read whole.
    static constexpr qint64 readBound = SettingsTransfer::maximumBytes + 1;

    SettingsTransferView(ShellModel& shell, SettingsModel& settings, Panels& panels,
                         QObject* parent = nullptr);

    // A launch, an update session, the setup or a version decision is under way.
    bool busy() const;
    bool showConfirmation() const { return m_showConfirmation; }
    bool hasCandidate() const { return m_candidate.has_value(); }
    QStringList missing() const { return m_missing; }
    std::optional<LocalizedMessage> result() const { return m_result; }
    QString resultText() const;
    QString importConfirmationMessage() const;

    // Each action checks busy() again when it runs and then does nothing.
    // Export and import also do nothing while a panel of either is open (a
    // press that reaches the window during the panel's modal loop) and while
    // the confirmation is in front.
    Q_INVOKABLE void exportSettings();
    Q_INVOKABLE void chooseImport();
    Q_INVOKABLE void apply();
    Q_INVOKABLE void cancelImport();

    // The record as an export file holds it: indented, keys sorted.
    static QByteArray exportBytes(const SettingsTransfer& record);

signals:
    void changed();

private:
    // Writes a backup of the current settings and gives back what it holds.
    SettingsTransfer writeBackup();
    void applyRecord(const SettingsTransfer& record);
    void setResult(const char* key);
    void closeConfirmation();
    bool mayOpenPanel() const;
    std::optional<QString> runPanel(const std::function<std::optional<QString>()>& panel);

    ShellModel& m_shell;
    SettingsModel& m_settings;
    Panels& m_panels;
    std::optional<SettingsTransfer> m_candidate;
    bool m_showConfirmation = false;
    bool m_panelOpen = false;
    QStringList m_missing;
    std::optional<LocalizedMessage> m_result;
};

} // namespace hn
