#pragma once

#include "platform/gui/Panels.h"

#include <QStringList>
#include <functional>

namespace hn {

// Panels for tests: answers with `answer` (nothing = the user cancelled) and
// records each panel's title. `whileOpen` runs while a panel is open, as
// events do in a real panel's modal loop (a second press of its button).
class FakePanels final : public Panels {
public:
    std::optional<QString> answer;
    QStringList titles;
    QStringList proposedNames;
    QList<FolderPanelStart> folderStarts;
    std::function<void()> whileOpen;

    std::optional<QString> chooseFolder(const QString& title, const QString&,
                                        const FolderPanelStart& start) override {
        titles << title;
        folderStarts << start;
        return shown();
    }
    std::optional<QString> chooseFileToOpen(const QString& title, PanelContentType) override {
        titles << title;
        return shown();
    }
    std::optional<QString> chooseFileToSave(const QString& title, const QString& proposedName,
                                            PanelContentType) override {
        titles << title;
        proposedNames << proposedName;
        return shown();
    }

private:
    std::optional<QString> shown() const {
        if (whileOpen)
            whileOpen();
        return answer;
    }
};

} // namespace hn
