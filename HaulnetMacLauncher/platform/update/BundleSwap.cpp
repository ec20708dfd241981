#include "platform/update/BundleSwap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hn {

BundleSwap::FileSystem BundleSwap::FileSystem::real() {
    return {
        [](const QString& from, const QString& to) {
            if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) ==
                0)
                return QString();
            return QString::fromLocal8Bit(std::strerror(errno));
        },
        [](const QString& path) { return QDir(path).removeRecursively(); },
    };
}

BundleSwap::BundleSwap(FileSystem fileSystem) : m_fileSystem(std::move(fileSystem)) {}

QString BundleSwap::install(const QString& runningBundle, const QString& newBundle) {
    const QFileInfo running(runningBundle);
    const QString aside = running.dir().filePath(
        QStringLiteral(".%1.old-%2")
            .arg(running.fileName(), QUuid::createUuid().toString(QUuid::WithoutBraces)));
    if (const QString why = m_fileSystem.rename(runningBundle, aside); !why.isEmpty())
        throw Error(QStringLiteral("The running launcher at %1 could not be moved aside (%2); "
                                   "nothing was changed. Check that its folder is writable.")
                        .arg(runningBundle, why)
                        .toStdString());
    if (const QString why = m_fileSystem.rename(newBundle, runningBundle); !why.isEmpty()) {
        const QString back = m_fileSystem.rename(aside, runningBundle);
        throw Error(
            (back.isEmpty()
                 ? QStringLiteral("The new launcher could not take the place of %1 (%2); the "
                                  "running one was put back unchanged.")
                       .arg(runningBundle, why)
                 : QStringLiteral("The new launcher could not take the place of %1 (%2), and the "
                                  "running one could not be put back (%3): it is at %4; move it "
                                  "back by hand.")
                       .arg(runningBundle, why, back, aside))
                .toStdString());
    }
    if (m_fileSystem.removeAll(aside))
        return {};
    return aside;
}

} // namespace hn
