#include "engine/launch/run/BottleConfiguration.h"

#include "engine/bottle/BottleLayout.h"
#include "engine/core/StrictUtf8.h"
#include "engine/graphics/CompatibilityProfile.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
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

// The text of the bottle's configuration. The file is named by the bottle folder an imported
// profile may give, so it is read only as a bounded regular file: a FIFO would hold the window
// and a link to a device or a huge file would take all memory.
QString readConfiguration(const RegularFile& file, const QString& path) {
    if (!file.isOpen())
        throw UnreadableFile(path,
                             QStringLiteral("%1 could not be read: %2.").arg(path, file.error()));
    if (file.size() > maximumBytes)
        throw UnreadableFile(path, QStringLiteral("%1 is %2 bytes, more than a bottle's "
                                                  "configuration holds (at most %3); it was "
                                                  "left as it is.")
                                       .arg(path)
                                       .arg(file.size())
                                       .arg(maximumBytes));
    // One byte more than the bound, so a file that grew since it was opened is seen.
    const std::optional<QByteArray> bytes = file.read(0, maximumBytes + 1);
    if (!bytes)
        throw UnreadableFile(path, QStringLiteral("%1 could not be read.").arg(path));
    if (bytes->size() > maximumBytes)
        throw UnreadableFile(path, QStringLiteral("%1 grew past %2 bytes while it was read; it "
                                                  "was left as it is.")
                                       .arg(path)
                                       .arg(maximumBytes));
    // Strict: a repaired text would be written back with every ill-formed byte replaced.
    const auto text = strictUtf8(*bytes);
    if (!text)
        throw UnreadableFile(
            path, QStringLiteral("%1 is not UTF-8 text; it was left as it is.").arg(path));
    return *text;
}

} // namespace

UnreadableFile::UnreadableFile(QString path, const QString& what)
    : std::runtime_error(what.toStdString()), m_path(std::move(path)) {}

bool apply(const QString& bottle, const QString& applicationDataDirectory) {
    const QString path = BottleLayout::configurationFile(bottle);
    const RegularFile file(path);
    const QString text = readConfiguration(file, path);
    const auto update = CompatibilityProfile::updatingBottleConfiguration(text);
    const QString marker = CompatibilityProfile::restartMarker(applicationDataDirectory, bottle);
    if (update.changed) {
        if (!QDir().mkpath(QFileInfo(marker).path()))
            throw std::runtime_error(
                QStringLiteral("The folder of %1 could not be created.").arg(marker).toStdString());
        // The marker first: a bottle whose configuration changed must be restarted
        // even when writing the configuration is the last thing that happens.
        writeAtomically(marker, QStringLiteral("pending\n"), S_IRUSR | S_IWUSR);
        // cxbottle.conf is CrossOver's: its new text keeps the mode the file had.
        writeAtomically(path, update.text, file.permissions());
    }
    return QFileInfo::exists(marker);
}

} // namespace hn::BottleConfiguration
