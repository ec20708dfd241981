#pragma once

#include "platform/core/MemoryUserDefaults.h"

#include <QString>
#include <functional>

namespace hn {

// The user-defaults store on this OS: a JSON file, read once when the store
// is made and rewritten atomically (a new file renamed over the old one),
// mode 0600, after every change.
//
// File format: one JSON object from key to a tagged value, so each value
// reads back with the type it was stored with:
//   {"bool": true}  {"int": "42"}  {"double": "0.5"}  {"string": "..."}
//   {"data": "<base64>"}  {"list": [tagged, ...]}  {"dict": {"k": tagged}}
// Integers and doubles are written as text so that 64-bit integers and
// non-finite doubles survive.
//
// A missing file is an empty store. A file that cannot be used (unreadable,
// too large, not in this format) is moved aside to "<file>.corrupt-<time>"
// (never deleted) with a warning on the error stream, and the store starts
// empty. When it cannot even be moved aside, the store keeps its values in
// memory only, so the old file is not overwritten.
class FileUserDefaults : public MemoryUserDefaults {
public:
    // A defaults file is small; anything larger is refused before decoding.
    static constexpr qint64 maximumFileSize = 32 * 1024 * 1024;

    // Moves a file to a name that does not exist yet; false when it cannot.
    using MoveFile = std::function<bool(const QString& from, const QString& to)>;

    explicit FileUserDefaults(QString path);
    // `moveFile` stands in for QFile::rename when an unusable file is moved aside, so a
    // move that fails can be had where folder permissions do not stop it (as root).
    FileUserDefaults(QString path, MoveFile moveFile);

    QString path() const { return m_path; }
    // False when the file could not be moved aside and changes stay in memory.
    bool persists() const { return m_persists; }

    // The file's bytes for `contents`, and the contents a file's bytes hold.
    // decode throws std::runtime_error saying what is wrong with the bytes.
    static QByteArray encode(const QVariantMap& contents);
    static QVariantMap decode(const QByteArray& bytes);

protected:
    void changed(const QVariantMap& contents) override;

private:
    void load();
    void moveAside(const QString& reason);

    QString m_path;
    MoveFile m_moveFile;
    bool m_persists = true;
};

} // namespace hn
