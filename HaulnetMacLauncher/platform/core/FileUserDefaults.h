#pragma once

#include "platform/core/MemoryUserDefaults.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace hn {

// The user-defaults store on this OS: a JSON file, read once when the store
// is made and rewritten atomically (a new file renamed over the old one),
// mode 0600, after every change. Several programs may share it: a change is
// written under a lock of the store (flock on "<file>.lock" beside it) over
// what the file holds at that moment, so the keys another program stored
// since survive, and only the keys this store changed are written.
//
// File format: one JSON object from key to a tagged value, so each value
// reads back with the type it was stored with:
//   {"bool": true}  {"int": "42"}  {"double": "0.5"}  {"string": "..."}
//   {"data": "<base64>"}  {"list": [tagged, ...]}  {"dict": {"k": tagged}}
// Integers and doubles are written as text so that 64-bit integers and
// non-finite doubles survive.
//
// A missing file is an empty store. The file is opened only when it is a
// regular file, never waiting (a FIFO there cannot hold up the start). A file
// with anything that cannot be read (unreadable, too large, not a regular
// file, not in this format, or one value of it) is moved aside whole to
// "<file>.corrupt-<time>" (never deleted) with a warning on the error stream
// that names what was dropped; every value that could be read is kept and
// written into a new file. When it cannot even be moved aside, the store keeps
// its values in memory only, so the old file is not overwritten. What
// unfinished writes left beside the file is removed when the store is made.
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

    // What a file's bytes hold: every value that can be read, and a line for each part that
    // cannot (a key and why, or the bytes from where the file stops being JSON).
    struct Reading {
        QVariantMap values;
        QStringList unreadable;
    };
    static Reading read(const QByteArray& bytes);

    // The file's bytes for `contents`, and the contents a file's bytes hold.
    // decode throws std::runtime_error saying what is wrong with the bytes.
    static QByteArray encode(const QVariantMap& contents);
    static QVariantMap decode(const QByteArray& bytes);

protected:
    std::optional<QVariantMap> keep(const QVariantMap& changes) override;

private:
    void load();
    Reading readFile() const;
    // False when the file could not be moved.
    bool moveAside(const Reading& reading);

    QString m_path;
    MoveFile m_moveFile;
    bool m_persists = true;
};

} // namespace hn
