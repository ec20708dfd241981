#pragma once

#include "platform/core/MemoryUserDefaults.h"

#include <QString>
#include <QStringList>
#include <chrono>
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
// with anything that cannot be read (one this user may not read, too large,
// not a regular file, not in this format, or one member or value of it) is
// set aside whole as "<file>.corrupt-<time>" (never deleted) with a warning on
// the error stream that names what was dropped, and every value that could be
// read is kept: the file is first linked under that name and then replaced by
// the kept values, so the name always holds the old file or the kept values.
// When it cannot even be set aside, the store keeps its values in memory only,
// so the old file is not overwritten, and says so as for a failed write.
//
// A read that fails for a reason of the system rather than the file (too many
// open files, an I/O error, no memory) says nothing about what the file holds:
// a write then fails and leaves the file as it is, and a store made then
// starts empty and keeps its changes in memory only; both are told through
// the trouble handler. The lock is waited for a few seconds at most: a store
// made meanwhile reads the file as it stands (it is only ever replaced whole),
// and a write fails, to be tried again with the next one. What unfinished
// writes left beside the file is removed when the store is made.
class FileUserDefaults : public MemoryUserDefaults {
public:
    // A defaults file is small; anything larger is refused before decoding.
    static constexpr qint64 maximumFileSize = 32 * 1024 * 1024;

    // Moves or links a file to a name that does not exist yet; false when it cannot.
    using MoveFile = std::function<bool(const QString& from, const QString& to)>;
    // The reads of the file, in order.
    enum class ReadStep { open, read };

    // What the store takes from the file system. Tests replace parts: a move or link that
    // fails where folder permissions do not stop it (as root), a read that fails as only a
    // broken disk or a process out of descriptors makes it fail, a short wait for the lock.
    struct FileSystem {
        // Sets aside a file nothing could be read from (rename).
        MoveFile move;
        // Sets aside a file whose readable values replace it (a hard link).
        MoveFile link;
        // Runs before each read step; gives back 0 to let it run, or an errno to make it
        // fail as if the system had said so.
        std::function<int(ReadStep)> readFault;
        std::chrono::milliseconds lockWait{std::chrono::seconds(5)};

        static FileSystem real();
    };

    explicit FileUserDefaults(QString path);
    FileUserDefaults(QString path, FileSystem fileSystem);

    QString path() const { return m_path; }
    // False when changes stay in memory: the file could not be read, or not be set aside.
    bool persists() const { return m_persists; }

    // What a file's bytes hold: every value that can be read, and a line for each part that
    // cannot (a key and why, or the bytes from where the file stops being JSON).
    struct Reading {
        QVariantMap values;
        QStringList unreadable;
        // Why the file could not be read at all, when the system and not its content is
        // the reason: nothing is known about what it holds then.
        QString failure;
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
    Reading openFailure(int error, const QString& reason) const;
    // False when the file could not be set aside.
    bool setAside(const Reading& reading);
    // Sets the file aside and puts what could be read from it in its place; false when the
    // file could not be set aside.
    bool replaceUnusable(const Reading& reading);
    void keepInMemoryOnly(const QString& why);

    QString m_path;
    FileSystem m_fileSystem;
    bool m_persists = true;
    // Why the store keeps its values in memory only, when it does.
    QString m_memoryOnly;
};

} // namespace hn
