#pragma once

#include <QString>

// A folder only its owner may enter: where exports' backups go.
namespace hn::PrivateFolder {

// Creates `folder` and its missing parents; every folder made here gets mode
// 0700, an existing one is used unchanged. Throws std::runtime_error naming the
// folder and the reason when it cannot.
void make(const QString& folder);

} // namespace hn::PrivateFolder
