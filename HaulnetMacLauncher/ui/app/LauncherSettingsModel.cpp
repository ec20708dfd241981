/*
 * Gathers the settings from several owners behind the SettingsModel interface: game options and
 * window preferences from the launcher model, the language from LanguageSettings and the
 * favourites from ServerList. Getters and setters forward directly, and the owners' signals are
 * merged into two, `changed` and `windowOptionsChanged`. changeTogether() ties several of these
 * writes into one commit to the user defaults, with a way back if that fails.
 */
#include "ui/app/LauncherSettingsModel.h"

#include "engine/l10n/LanguageSettings.h"
#include "engine/model/LauncherModel.h"
#include "engine/profile/WindowPreferences.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/UserDefaultsError.h"
#include "ui/viewmodels/servers/ServerList.h"

namespace hn {

LauncherSettingsModel::LauncherSettingsModel(LauncherModel& model, LanguageSettings& language,
                                             ServerList& servers, QObject* parent)
    : SettingsModel(parent), m_model(model), m_language(language), m_servers(servers) {
    WindowPreferences& windows = m_model.windowPreferences();
    // The braced list compiles only while these signals share one signature, since a single
    // pointer type must be deduced for all of them; a signal with other parameters needs its own
    // connect.
    for (auto signal : {&LauncherModel::skipIntroChanged, &LauncherModel::desktopSizeChanged,
                        &LauncherModel::gameChanged})
        connect(&m_model, signal, this, &SettingsModel::changed);
    connect(&m_language, &LanguageSettings::languageChanged, this, &SettingsModel::changed);
    connect(&m_servers, &ServerList::favoritesChanged, this, &SettingsModel::changed);
    // The window options report through their own signal, so these two connections do not raise
    // `changed`.
    connect(&windows, &WindowPreferences::hideOnLaunchChanged, this,
            &SettingsModel::windowOptionsChanged);
    connect(&windows, &WindowPreferences::restoreOnExitChanged, this,
            &SettingsModel::windowOptionsChanged);
}

bool LauncherSettingsModel::skipIntro() const {
    return m_model.skipIntro();
}

void LauncherSettingsModel::setSkipIntro(bool skip) {
    m_model.setSkipIntro(skip);
}

QString LauncherSettingsModel::desktopSize() const {
    return m_model.desktopSize();
}

void LauncherSettingsModel::setDesktopSize(const QString& size) {
    m_model.setDesktopSize(size);
}

bool LauncherSettingsModel::hideOnLaunch() const {
    return m_model.windowPreferences().hideOnLaunch();
}

void LauncherSettingsModel::setHideOnLaunch(bool hide) {
    m_model.windowPreferences().setHideOnLaunch(hide);
}

bool LauncherSettingsModel::restoreOnExit() const {
    return m_model.windowPreferences().restoreOnExit();
}

void LauncherSettingsModel::setRestoreOnExit(bool restore) {
    m_model.windowPreferences().setRestoreOnExit(restore);
}

void LauncherSettingsModel::saveGameProfile() {
    m_model.saveGameProfile();
}

AppLanguage LauncherSettingsModel::language() const {
    return m_language.language();
}

void LauncherSettingsModel::setLanguage(AppLanguage language) {
    m_language.setLanguage(language);
}

QSet<qint64> LauncherSettingsModel::favorites() const {
    return m_servers.favorites();
}

void LauncherSettingsModel::replaceFavorites(const QList<qint64>& ids) {
    m_servers.replaceFavorites(ids);
}

// Takes the favourites and the language from the arguments, not from m_servers and m_language, so
// the caller decides which values the record gets.
SettingsTransfer LauncherSettingsModel::settingsSnapshot(const QSet<qint64>& favorites,
                                                         AppLanguage language) {
    return m_model.settingsSnapshot(favorites, language);
}

void LauncherSettingsModel::importSettings(const SettingsTransfer& record) {
    m_model.importSettings(record);
}

QString LauncherSettingsModel::applicationDataDirectory() const {
    return m_model.applicationDataDirectory();
}

// Runs `change` inside a batch and commits only once it has returned. A UserDefaultsError from
// either step leads to `undo` and is then passed on; an exception of another type leaves without
// `undo`.
void LauncherSettingsModel::changeTogether(const std::function<void()>& change,
                                           const std::function<void()>& undo) {
    // The language settings keep their choice in the standard store, which the application
    // hands to the model as well.
    UserDefaults& store = m_model.defaults();
    try {
        // Lives inside the try block, so it is already destroyed when the handler opens its own
        // batch on the same store.
        UserDefaults::Batch batch(store);
        change();
        batch.commit();
    } catch (const UserDefaultsError&) {
        // Setters called by `undo` may write to the store too, and this batch holds those writes
        // back. If a value went from A to B and the commit failed, `undo` puts A back in the
        // running program without another attempt to save.
        UserDefaults::Batch dropped(store); // never committed: the store stays as it is
        undo();
        // The caller still has to learn of the failure: a normal return means that the batch was
        // committed.
        throw;
    }
}

} // namespace hn
