#pragma once

#include "engine/l10n/AppLanguage.h"
#include "engine/profile/SettingsTransfer.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

namespace hn {

class LanguageSettings;
class ServerList;

// What the settings cards read and change beyond the window's ShellModel: the
// current game's launch options, the window options, the interface language,
// the favourite servers and the settings record. The real launcher model, its
// window preferences, the language settings and the server list plug in
// through LauncherSettingsModel; tests script it.
//
// `changed` is sent whenever any value may have changed; `windowOptionsChanged`
// on every assignment of either window option, from wherever it came.
class SettingsModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool skipIntro() const = 0;
    virtual void setSkipIntro(bool skip) = 0;
    virtual QString desktopSize() const = 0;
    virtual void setDesktopSize(const QString& size) = 0;
    virtual bool hideOnLaunch() const = 0;
    virtual void setHideOnLaunch(bool hide) = 0;
    virtual bool restoreOnExit() const = 0;
    virtual void setRestoreOnExit(bool restore) = 0;
    // Stores the current game's live values as its profile.
    virtual void saveGameProfile() = 0;

    virtual AppLanguage language() const = 0;
    virtual void setLanguage(AppLanguage language) = 0;
    virtual QSet<qint64> favorites() const = 0;
    virtual void replaceFavorites(const QList<qint64>& ids) = 0;

    // Stores the live profile first; see LauncherModel::settingsSnapshot.
    virtual SettingsTransfer settingsSnapshot(const QSet<qint64>& favorites,
                                              AppLanguage language) = 0;
    // Throws SettingsTransferError when the record is refused.
    virtual void importSettings(const SettingsTransfer& record) = 0;
    virtual QString applicationDataDirectory() const = 0;
    // Runs `change` so that everything it stores is kept as one write of the store, which
    // leaves either all of it or none. When the store cannot keep it, nothing of it is kept,
    // `undo` puts the live values back (what it stores is dropped as well), and
    // UserDefaultsError is thrown. An exception from `change` drops what it stored and passes.
    virtual void changeTogether(const std::function<void()>& change,
                                const std::function<void()>& undo) = 0;

signals:
    void changed();
    void windowOptionsChanged();
};

// Makes the settings face over the application's own language settings and
// server list, which exist only once the application does.
using SettingsModelFactory =
    std::function<std::unique_ptr<SettingsModel>(LanguageSettings& language, ServerList& servers)>;

} // namespace hn
