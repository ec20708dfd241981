#pragma once

#include "engine/profile/GameProfile.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace hn {

enum class SettingsTransferErrorKind {
    tooLarge,      // more than SettingsTransfer::maximumBytes
    malformed,     // not JSON, or not the record's shape (a key missing, a wrong type)
    corrupt,       // decoded, but breaks one of the record's rules
    userCancelled, // the launcher is busy and takes no import now
};

// Why a settings file was refused. The settings card reports every kind with
// one message of its own; what() is for developers.
class SettingsTransferError : public std::runtime_error {
public:
    explicit SettingsTransferError(SettingsTransferErrorKind kind);
    SettingsTransferErrorKind kind() const { return m_kind; }

private:
    SettingsTransferErrorKind m_kind;
};

// What an exported settings file holds: the interface language, the selected
// game, both games' profiles and the favourite servers.
struct SettingsTransfer {
    qint64 schema = 1;
    QString language;                  // an AppLanguage raw value
    QString game;                      // a GameKind raw value
    QMap<QString, GameProfile> profiles; // game name -> profile
    QList<qint64> favorites;           // server ids

    bool operator==(const SettingsTransfer&) const = default;

    static constexpr qsizetype maximumBytes = 64000;
    static constexpr qsizetype maximumFavorites = 100;

    // The file's bytes to a valid record. Throws SettingsTransferError
    // (tooLarge, malformed, corrupt).
    static SettingsTransfer decode(const QByteArray& data);

    // Throws SettingsTransferError(corrupt) when any rule is broken.
    void validate() const;

    // One display line for each bottle without "cxbottle.conf" and each game
    // folder without the game's program, Euro Truck Simulator 2 first. Reads
    // the file system only.
    QStringList missingPaths() const;

    // All five keys; the caller picks the formatting.
    QJsonObject toJson() const;
};

} // namespace hn
