#pragma once

#include <QString>

namespace hn {

// Where a folder panel opens and what it lists there.
struct FolderPanelStart {
    // The folder shown first; the home folder when empty.
    QString folder;
    // Lists hidden folders too (a dot folder such as the bottles folder).
    bool showHidden = false;

    friend bool operator==(const FolderPanelStart&, const FolderPanelStart&) = default;
};

} // namespace hn
