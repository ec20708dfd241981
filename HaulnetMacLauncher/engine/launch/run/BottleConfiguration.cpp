#include "engine/launch/run/BottleConfiguration.h"

#include "engine/bottle/BottleLayout.h"
#include "engine/core/StrictUtf8.h"
#include "engine/graphics/CompatibilityProfile.h"
#include "platform/core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <sys/stat.h>

namespace hn::BottleConfiguration {
namespace {

void writeAtomically(const QString& path, const QString& text, mode_t mode) {
    try {
        AtomicFile::write(path, text.toUtf8(), mode);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(QStringLiteral("%1 could not be written: %2")
                                     .arg(path, QString::fromUtf8(e.what()))
                                     .toStdString());
    }
}

// The permission bits of the open file: cxbottle.conf is CrossOver's, so its new text keeps
// the mode the file had.
mode_t modeOf(const QFile& file) {
    struct stat info {};
    if (::fstat(file.handle(), &info) != 0)
        return S_IRUSR | S_IWUSR;
    return info.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
}

} // namespace

bool apply(const QString& bottle, const QString& applicationDataDirectory) {
    const QString path = BottleLayout::configurationFile(bottle);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("%1 could not be read: %2").arg(path, file.errorString()).toStdString());
    // Strict: a repaired text would be written back with every ill-formed byte replaced.
    const auto text = strictUtf8(file.readAll());
    if (!text)
        throw std::runtime_error(
            QStringLiteral("%1 is not UTF-8 text; it was left as it is.").arg(path).toStdString());
    const auto update = CompatibilityProfile::updatingBottleConfiguration(*text);
    const QString marker = CompatibilityProfile::restartMarker(applicationDataDirectory, bottle);
    if (update.changed) {
        if (!QDir().mkpath(QFileInfo(marker).path()))
            throw std::runtime_error(
                QStringLiteral("The folder of %1 could not be created.").arg(marker).toStdString());
        // The marker first: a bottle whose configuration changed must be restarted
        // even when writing the configuration is the last thing that happens.
        writeAtomically(marker, QStringLiteral("pending\n"), S_IRUSR | S_IWUSR);
        writeAtomically(path, update.text, modeOf(file));
    }
    return QFileInfo::exists(marker);
}

} // namespace hn::BottleConfiguration
