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

    // Readies `dialog` as the panel that chooses one folder, opened at
    // `start` and showing `message` above its list.
    static void prepareFolder(QFileDialog& dialog, const QString& message,
                              const FolderPanelStart& start);
    // Readies `dialog` as the panel that saves a file of `type`, proposing
    // `proposedName` in the home folder.
    static void prepareSave(QFileDialog& dialog, const QString& proposedName,
                            PanelContentType type);
    // Opens `dialog` at `start`'s folder, listing hidden folders when asked.
    static void startAt(QFileDialog& dialog, const FolderPanelStart& start);
    // The dialog's name filter for a content type ("ZIP (*.zip)").
    static QString nameFilter(PanelContentType type);
};

} // namespace hn
