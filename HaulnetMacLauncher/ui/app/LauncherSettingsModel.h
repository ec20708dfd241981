/*
 * Declares the SettingsModel implementation that joins three separate owners of settings.
 */
#pragma once

#include "ui/viewmodels/settings/SettingsModel.h"

namespace hn {

class LanguageSettings;
class LauncherModel;
// This is the interface the views use, not the service behind it, so another implementation of
// ServerList can be passed in.
class ServerList;

// The settings cards' face of the launcher model, its window preferences,
// the interface language and the favourite servers.
class LauncherSettingsModel final : public SettingsModel {
    Q_OBJECT
public:
    // The three references are kept for the object's whole life, and the constructor already uses
    // them to connect signals, so all must exist beforehand.
    LauncherSettingsModel(LauncherModel& model, LanguageSettings& language, ServerList& servers,
                          QObject* parent = nullptr);

    bool skipIntro() const override;
    void setSkipIntro(bool skip) override;
    QString desktopSize() const override;
    void setDesktopSize(const QString& size) override;
    bool hideOnLaunch() const override;
    void setHideOnLaunch(bool hide) override;
    bool restoreOnExit() const override;
    void setRestoreOnExit(bool restore) override;
    void saveGameProfile() override;

    AppLanguage language() const override;
    void setLanguage(AppLanguage language) override;
    QSet<qint64> favorites() const override;
    void replaceFavorites(const QList<qint64>& ids) override;

    SettingsTransfer settingsSnapshot(const QSet<qint64>& favorites, AppLanguage language) override;
    void importSettings(const SettingsTransfer& record) override;
    QString applicationDataDirectory() const override;
    // `undo` must restore whatever `change` altered outside the store, as the batch covers the
    // stored values only.
    void changeTogether(const std::function<void()>& change,
                        const std::function<void()>& undo) override;

private:
    // None of the three is owned; each must outlive this object.
    LauncherModel& m_model;
    LanguageSettings& m_language;
    ServerList& m_servers;
};

} // namespace hn
