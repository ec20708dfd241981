#pragma once

#include "platform/gui/Workspace.h"

#include <QList>

namespace hn {

// Workspace for tests: remembers what was asked instead of asking the desktop.
class FakeWorkspace final : public Workspace {
public:
    QString clipboard;
    int clipboardWrites = 0;
    QList<QUrl> opened;   // URLs and folders (as file URLs), in call order
    QStringList revealed; // file paths
    bool succeeds = true;

    void setClipboardText(const QString& text) override {
        clipboard = text;
        ++clipboardWrites;
    }
    bool openUrl(const QUrl& url) override {
        opened << url;
        return succeeds;
    }
    bool openFolder(const QString& path) override { return openUrl(QUrl::fromLocalFile(path)); }
    bool revealFile(const QString& path) override {
        revealed << path;
        return succeeds;
    }
};

} // namespace hn
