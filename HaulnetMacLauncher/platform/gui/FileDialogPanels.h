#pragma once

#include "platform/gui/Panels.h"

class QFileDialog;

namespace hn {

// Panels as QFileDialog, modal to the active window. Needs a QApplication.
class FileDialogPanels final : public Panels {
public:
    std::optional<QString> chooseFolder(const QString& title, const QString& message,
                                        const FolderPanelStart& start) override;
    std::optional<QString> chooseFileToOpen(const QString& title, PanelContentType type) override;
    std::optional<QString> chooseFileToSave(const QString& title, const QString& proposedName,
                                            PanelContentType type) override;

    // Opens `dialog` at `start`'s folder, listing hidden folders when asked.
    static void startAt(QFileDialog& dialog, const FolderPanelStart& start);
    // The dialog's name filter for a content type ("ZIP (*.zip)").
    static QString nameFilter(PanelContentType type);
    // `path` with the type's suffix added when the user typed none, so a
    // saved archive always opens as one.
    static QString withSuffix(const QString& path, PanelContentType type);
};

} // namespace hn
