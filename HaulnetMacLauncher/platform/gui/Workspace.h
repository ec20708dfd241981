#pragma once

#include <QString>
#include <QUrl>

namespace hn {

// The desktop's shared services: the clipboard, opening a URL or a folder in
// the desktop's own programs, and showing a file selected in the file manager.
// The open calls return false when the desktop refused; the callers have
// nothing better to offer than the text they already show.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Replaces the clipboard's content with `text` as plain text.
    virtual void setClipboardText(const QString& text) = 0;
    virtual bool openUrl(const QUrl& url) = 0;
    virtual bool openFolder(const QString& path) = 0;
    // Shows the file's folder with the file selected; where the file manager
    // cannot select, the folder alone is opened.
    virtual bool revealFile(const QString& path) = 0;
};

} // namespace hn
