#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <sys/types.h>

namespace hn::AtomicFile {

// Replaces the file at `path` with `bytes`: they go into a new file beside it that has
// `mode` (permission bits, umask not applied) before its first byte, are flushed to disk, and
// the new file is renamed over `path`; then the folder is flushed, so the rename itself
// survives a power loss. A reader therefore sees the old file or the whole new one, never
// half of one nor a moment in which the file has a wider mode; a link planted at `path` is
// replaced, never followed; and a write that fails leaves the old file as it was and no new
// file behind. The folder must exist. Throws std::runtime_error saying which step failed and
// what the system said.
void write(const QString& path, const QByteArray& bytes, mode_t mode);

// Removes what writes of `path` that never finished (the program was ended) left beside it:
// entries named "<file name>.tmp-XXXXXX" (six letters or digits, the temporaries' pattern)
// that are regular files of this user. A write still running (in another process too) holds
// its temporary locked, and a locked one stays. Nothing else is touched. The number removed.
int removeLeftovers(const QString& path);
// The same for the writes of every file in `folder` whose name matches `fileNames`, a
// regular expression for the whole name: for files named anew for each write.
int removeLeftovers(const QString& folder, const QString& fileNames);

// The steps of a write, in order; `write` runs once per system call that writes bytes.
enum class Step { create, mode, write, sync, close, rename, syncFolder };
// Runs before each step of every write with the step and the written path; gives back 0 to
// let the step run, or an errno to make it fail as if the system had said so. Tests use it to
// fail a write, or end the process, at a chosen step; the program sets none. The hook is
// copied for each step, so what it counts must live outside it.
using StepHook = std::function<int(Step step, const QString& path)>;
void setStepHook(StepHook hook);

} // namespace hn::AtomicFile
