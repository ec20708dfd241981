#pragma once

#include <QString>
#include <stdexcept>

namespace hn {

// Unpacks a verified update archive (tar, compressed with gzip, xz or bzip2, or zip) into an
// empty folder, every member checked by ArchiveMemberCheck before it is written.
namespace UpdateArchive {

struct Limits {
    // An archive of a few hundred megabytes may not unpack to fill the disk.
    qint64 maximumUnpackedBytes = qint64(4) << 30;
    qint64 maximumMembers = 200'000;
};

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws Error (or ArchiveMemberCheck::Error) at the first fault; what was written stays in
// `folder` for the caller to remove.
void unpack(const QString& archivePath, const QString& folder, const Limits& limits = {});

// The one application bundle ("<name>.app" folder) at the top of `folder`. Throws Error when
// there is none or more than one.
QString findBundle(const QString& folder);

} // namespace UpdateArchive
} // namespace hn
