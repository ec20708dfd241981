/*
 * Carries out desktop requests through two replaceable calls, one that reveals a file and one that
 * opens a URL. Folders are opened as file URLs through the second call, which is also the fallback
 * when revealing fails.
 */
#include "platform/gui/DesktopWorkspace.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>

namespace hn {
namespace {

// A file manager that is not running gets started by the bus; a second is
// long enough for that and short enough not to stall the window.
constexpr int kRevealTimeoutMs = 1000;

} // namespace

DesktopWorkspace::DesktopWorkspace()
    : DesktopWorkspace(&DesktopWorkspace::showItemsOverDBus,
                       [](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

DesktopWorkspace::DesktopWorkspace(RevealCall reveal, std::function<bool(const QUrl&)> open)
    : m_reveal(std::move(reveal)), m_open(std::move(open)) {}

void DesktopWorkspace::setClipboardText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

bool DesktopWorkspace::openUrl(const QUrl& url) {
    return url.isValid() && m_open(url);
}

bool DesktopWorkspace::openFolder(const QString& path) {
    // Made absolute first, because a relative path would not survive in a file URL.
    return m_open(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool DesktopWorkspace::revealFile(const QString& path) {
    const QFileInfo file(path);
    if (m_reveal(QUrl::fromLocalFile(file.absoluteFilePath())))
        return true;
    // No file manager answered, so the containing folder is opened instead: for /tmp/a.zip that is
    // /tmp, with nothing selected.
    return openFolder(file.absolutePath());
}

bool DesktopWorkspace::showItemsOverDBus(const QUrl& fileUrl) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{fileUrl.toString(QUrl::FullyEncoded)} << QString();
    // Blocks the calling thread until the reply or the timeout; a timeout comes back as an error
    // message, hence false.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kRevealTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace hn
