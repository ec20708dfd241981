#pragma once

#include <QString>
#include <QVariantMap>

#include <stdexcept>

namespace hn {

// A property list that could not be read: missing, too large, or not a
// property list at all.
class PropertyListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads XML and binary property lists (the bundle's Info.plist, CrossOver's
// own Info.plist) into Qt values: text -> QString, Boolean -> bool, integer ->
// qint64, real -> double, date -> QDateTime (UTC), data -> QByteArray,
// array -> QVariantList, dictionary -> QVariantMap.
namespace PropertyList {

// Property lists we read are small; anything larger is refused before parsing.
inline constexpr qint64 maximumFileSize = 4 * 1024 * 1024;

// The top-level dictionary of the file at `path`. Throws PropertyListError when
// the file is missing, unreadable, over the bound, not a property list, or its
// top level is not a dictionary.
QVariantMap readDictionary(const QString& path);

// The same for bytes already in memory.
QVariantMap parseDictionary(const QByteArray& bytes);

} // namespace PropertyList
} // namespace hn
