// The settings transfer: the record an export writes and what an import applies.

#include "engine/model/LauncherModel.h"

#include "engine/profile/GameProfiles.h"

#include <algorithm>

namespace hn {
namespace {

// The profile an export carries for a game that has none stored yet. A
// selected bottle that no profile may hold (a relative path, a control
// character) goes out as no bottle, so the export passes its own rules.
GameProfile exportedDefaultProfile(const QString& selectedBottle) {
    GameProfile profile;
    profile.bottle = selectedBottle;
    profile.skipIntro = true;
    profile.desktopSize = QStringLiteral("1920x1080");
    profile.hide = false;
    profile.restore = true;
    if (!profile.valid())
        profile.bottle.clear();
    return profile;
}

} // namespace

SettingsTransfer LauncherModel::settingsSnapshot(const QSet<qint64>& favorites,
                                                 AppLanguage language) {
    saveGameProfile();
    QMap<QString, GameProfile> profiles = m_profiles->values();
    for (GameKind game : GameKinds::allCases()) {
        const QString name = GameKinds::rawValue(game);
        if (!profiles.contains(name))
            profiles.insert(name, exportedDefaultProfile(m_selectedBottlePath));
    }
    QList<qint64> ids(favorites.cbegin(), favorites.cend());
    std::sort(ids.begin(), ids.end());
    return SettingsTransfer{1, AppLanguages::rawValue(language), GameKinds::rawValue(m_game),
                            profiles, ids};
}

void LauncherModel::importSettings(const SettingsTransfer& record) {
    if (m_isRunning || m_updateSessionActive || m_setupActive || m_pendingCompatibility)
        throw SettingsTransferError(SettingsTransferErrorKind::userCancelled);
    record.validate();
    const ChangeBatch batch(*this);
    saveGameProfile();
    // Every change below would store the half-applied live values as a
    // profile; the flag holds those saves back until the new profile is loaded.
    m_loadingProfile = true;
    m_profiles->save(record.profiles.value(GameKinds::rawValue(GameKind::ets2)), GameKind::ets2);
    m_profiles->save(record.profiles.value(GameKinds::rawValue(GameKind::ats)), GameKind::ats);
    setGame(*GameKinds::fromRawValue(record.game));
    loadGameProfile();
    refreshStatus();
}

} // namespace hn
