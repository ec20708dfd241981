#pragma once

#include "platform/gui/Panels.h"

#include <QStringList>

namespace hn {

// Panels for tests: answers with `answer` (nothing = the user cancelled) and
// records each panel's title.
class FakePanels final : public Panels {
public:
    std::optional<QString> answer;
    QStringList titles;
    QStringList proposedNames;

    std::optional<QString> chooseFolder(const QString& title, const QString&) override {
        titles << title;
        return answer;
    }
    std::optional<QString> chooseFileToOpen(const QString& title, PanelContentType) override {
        titles << title;
        return answer;
    }
    std::optional<QString> chooseFileToSave(const QString& title, const QString& proposedName,
                                            PanelContentType) override {
        titles << title;
        proposedNames << proposedName;
        return answer;
    }
};

} // namespace hn
