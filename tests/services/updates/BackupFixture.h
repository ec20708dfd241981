/*
 * Builds a small application bundle on disk for backup tests to copy, and reads permissions back
 * for comparison. The constructor fills a temporary folder through write() and link() and takes
 * write permission from one folder as its last step, since nothing could be added there
 * afterwards. The destructor gives it back before the temporary folder is removed.
 */
#pragma once

#include "kit/TemporaryDirectory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace hn::test {

// A small application bundle with what a real one holds that a careless copy
// gets wrong: an executable, a read-only folder, an empty file, a private
// file, and links inside it (relative and absolute).
class BundleFixture {
public:
    // An empty identifier or a false withBuild leaves that key out of Info.plist altogether, for
    // tests of incomplete bundles.
    explicit BundleFixture(const QString& name = QStringLiteral("Haulnet.app"),
                           const QString& identifier = QStringLiteral("org.haulnet.launcher"),
                           bool withBuild = true)
        : m_path(QString::fromStdString(m_folder.path().string()) + QLatin1Char('/') + name) {
        QString plist = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>CFBundleShortVersionString</key><string>1.4.4</string>");
        if (withBuild)
            plist += QStringLiteral("<key>CFBundleVersion</key><string>144</string>");
        if (!identifier.isEmpty())
            plist +=
                QStringLiteral("<key>CFBundleIdentifier</key><string>%1</string>").arg(identifier);
        plist += QStringLiteral("</dict></plist>\n");
        write(QStringLiteral("Contents/Info.plist"), plist.toUtf8());
        // 70000 bytes is more than 65536, so a copy that moves 64 KiB at a time needs a second
        // round for the last 4464.
        write(QStringLiteral("Contents/MacOS/HaulnetMacLauncher"), QByteArray(70000, 'x'), 0755);
        write(QStringLiteral("Contents/Resources/en.lproj/Localizable.json"), "{}");
        write(QStringLiteral("Contents/Resources/empty"), {});
        write(QStringLiteral("Contents/Resources/private.key"), "secret", 0600);
        write(QStringLiteral("Contents/Frameworks/Sealed/lib.dylib"), "lib", 0444);
        // The target is read from the link's own folder: from Contents/MacOS it leads to
        // Contents/Frameworks/Sealed/lib.dylib, so it still works in a moved copy.
        link(QStringLiteral("../Frameworks/Sealed/lib.dylib"),
             QStringLiteral("Contents/MacOS/lib"));
        // Points outside the bundle; a copy that followed it would take in the system's library
        // folder.
        link(QStringLiteral("/usr/lib"), QStringLiteral("Contents/Resources/system"));
        ::chmod(QFile::encodeName(file(QStringLiteral("Contents/Frameworks/Sealed"))).constData(),
                0555);
    }

    // Writable again, so the temporary folder can go whoever runs the tests.
    ~BundleFixture() {
        ::chmod(QFile::encodeName(file(QStringLiteral("Contents/Frameworks/Sealed"))).constData(),
                0755);
    }
    BundleFixture(const BundleFixture&) = delete;
    BundleFixture& operator=(const BundleFixture&) = delete;

    QString path() const { return m_path; }
    std::string stdPath() const { return QFile::encodeName(m_path).toStdString(); }
    QString file(const QString& relative) const { return m_path + QLatin1Char('/') + relative; }
    QString folder() const { return QString::fromStdString(m_folder.path().string()); }

    // The mode is set last, so the umask does not alter it and a read-only file can still be
    // filled first.
    void write(const QString& relative, const QByteArray& content, mode_t mode = 0644) const {
        const QString target = file(relative);
        QDir().mkpath(QFileInfo(target).path());
        QFile out(target);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(content);
        out.close();
        ::chmod(QFile::encodeName(target).constData(), mode);
    }
    // The target is stored as given, neither resolved nor checked.
    void link(const QString& target, const QString& relative) const {
        QDir().mkpath(QFileInfo(file(relative)).path());
        ::symlink(QFile::encodeName(target).constData(),
                  QFile::encodeName(file(relative)).constData());
    }

private:
    // Has to stay declared before m_path, whose initial value is made from this folder's path.
    testkit::TemporaryDirectory m_folder{"hn-backup-bundle"};
    QString m_path;
};

// Uses lstat, so for a link the result describes the link itself and not its target.
inline mode_t permissions(const QString& path) {
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    // Drops the file type bits: 0100600 becomes 0600. If lstat fails, the zeroed structure gives
    // 0.
    return status.st_mode & 07777;
}

} // namespace hn::test
