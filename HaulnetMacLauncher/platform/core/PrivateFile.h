#pragma once

#include <QByteArray>
#include <QString>

namespace hn {

// Files that only their owner may read: settings, exports, backups.
namespace PrivateFile {

// Writes `bytes` to a new file beside `path` with mode 0600 from the start,
// flushes it and renames it over `path`, so a reader sees either the old or
// the new file, never half of one, and never a moment in which the contents
// are readable by others. The folder must exist. Throws std::runtime_error
// saying which file could not be written and why; `path` is then unchanged.
void writeAtomically(const QString& path, const QByteArray& bytes);

// Creates `folder` and its missing parents; a folder made here gets mode 0700,
// an existing one is used unchanged. Throws std::runtime_error when it cannot.
void makePrivateFolder(const QString& folder);

} // namespace PrivateFile
} // namespace hn
