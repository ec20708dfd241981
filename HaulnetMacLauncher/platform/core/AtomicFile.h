#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace hn::AtomicFile {

// Replaces the file at `path` with `bytes`: they go into a new file beside it that has
// `mode` (permission bits, umask not applied) before its first byte, are flushed to disk, and
// the new file is renamed over `path`. A reader therefore sees the old file or the whole new
// one, never half of one nor a moment in which the file has a wider mode; a link planted at
// `path` is replaced, never followed; and a write that fails leaves the old file as it was
// and no new file behind. The folder must exist. Throws std::runtime_error saying which step
// failed and what the system said.
void write(const QString& path, const QByteArray& bytes, mode_t mode);

} // namespace hn::AtomicFile
