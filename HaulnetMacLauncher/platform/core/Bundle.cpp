/*
 * Works out the application bundle from the running executable's path and derives every other path
 * from that one root. The root of the running program is settled once per process, while the
 * information dictionary is asked of PropertyList anew on each call, since nothing of it is kept
 * here.
 */
#include "platform/core/Bundle.h"

#include "platform/core/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace hn {
namespace {

QString runningExecutablePath() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Without an application object Qt cannot name the executable, so the link in /proc is
    // resolved instead.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

// Cleaning drops a trailing slash, so "/X.app/" gives "/X.app/Contents" and no doubled separator.
Bundle::Bundle(QString bundlePath) : m_bundlePath(QDir::cleanPath(std::move(bundlePath))) {}

std::optional<Bundle> Bundle::containing(const QString& executablePath) {
    // Pure path arithmetic: the folders need not exist (QDir::cdUp would ask).
    QStringList parts = QDir::cleanPath(QFileInfo(executablePath).absoluteFilePath())
                            .split(QLatin1Char('/'));
    // Three parts come off below, and last() needs one more: "/X.app/Contents/MacOS/run" splits
    // into five, the first empty.
    if (parts.size() < 4)
        return std::nullopt;
    parts.removeLast(); // the executable
    if (parts.takeLast() != QLatin1String("MacOS") || parts.takeLast() != QLatin1String("Contents"))
        return std::nullopt;
    if (!parts.last().endsWith(QLatin1String(".app")))
        return std::nullopt;
    return Bundle(parts.join(QLatin1Char('/')));
}

const Bundle& Bundle::main() {
    // The first call fixes the result for the rest of the process.
    static const Bundle bundle = [] {
        const QString exe = runningExecutablePath();
        if (auto inside = containing(exe))
            return *inside;
        // For "/build/tests/run" the root is "/build/tests", so Info.plist is sought in
        // "/build/tests/Contents".
        return Bundle(QFileInfo(exe).absolutePath());
    }();
    return bundle;
}

QString Bundle::contentsPath() const { return m_bundlePath + QStringLiteral("/Contents"); }
QString Bundle::resourcesPath() const { return contentsPath() + QStringLiteral("/Resources"); }
QString Bundle::executablesPath() const { return contentsPath() + QStringLiteral("/MacOS"); }
QString Bundle::infoPlistPath() const { return contentsPath() + QStringLiteral("/Info.plist"); }

QString Bundle::resourcePath(const QString& relative) const {
    return resourcesPath() + QLatin1Char('/') + relative;
}

QVariantMap Bundle::infoDictionary() const { return PropertyList::readDictionary(infoPlistPath()); }

QVariantMap Bundle::infoDictionaryOrEmpty() const {
    try {
        return infoDictionary();
    } catch (const PropertyListError& error) {
        std::fprintf(stderr, "warning: the bundle's information dictionary is unusable: %s\n",
                     error.what());
        return {};
    }
}

QVariant Bundle::infoValue(const QString& key) const {
    try {
        return infoDictionary().value(key);
    } catch (const PropertyListError&) {
        return {};
    }
}

QString Bundle::identifier() const {
    const QVariant value = infoValue(QStringLiteral("CFBundleIdentifier"));
    // toString() would turn a number into text, so the type is checked first.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace hn
