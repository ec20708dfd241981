#pragma once

#include "platform/core/FolderPanelStart.h"

#include <QString>
#include <optional>

namespace hn {

// The kinds of file the launcher opens or saves through a panel.
enum class PanelContentType { folder, zip, json };

// Modal open and save panels. Each returns the chosen absolute path, or
// nothing when the user cancelled.
class Panels {
public:
    virtual ~Panels() = default;

    virtual std::optional<QString> chooseFolder(const QString& title, const QString& message,
                                                const FolderPanelStart& start) = 0;
    virtual std::optional<QString> chooseFileToOpen(const QString& title,
                                                    PanelContentType type) = 0;
    virtual std::optional<QString>
    chooseFileToSave(const QString& title, const QString& proposedName, PanelContentType type) = 0;
};

} // namespace hn
