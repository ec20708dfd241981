/*
 * Decides whether an unpacked bundle may take the running one's place, from the two Info.plist
 * files and the program on disk. The rules run in order and the first broken one throws, so that
 * rule alone is reported.
 */
#include "platform/update/NewBundleCheck.h"

#include "platform/core/Bundle.h"
#include "platform/core/PropertyList.h"
#include "platform/update/UpdateVersion.h"

#include <QFileInfo>

namespace hn {
namespace {

[[noreturn]] void refuseBundle(const QString& why) {
    throw NewBundleCheck::Error(
        QStringLiteral("The downloaded update was not installed: %1.").arg(why).toStdString());
}

} // namespace

void NewBundleCheck::check(const Bundle& candidate, const Bundle& running) {
    QVariantMap info;
    try {
        info = candidate.infoDictionary();
    } catch (const PropertyListError& error) {
        // This call does not return, so below here info has been read.
        refuseBundle(QStringLiteral("its Info.plist cannot be read (%1)")
                         .arg(QString::fromUtf8(error.what())));
    }
    const QString identifier = info.value(QStringLiteral("CFBundleIdentifier")).toString();
    // Two bundles without an identifier would compare as equal, hence the separate test for an
    // empty one.
    if (identifier.isEmpty() || identifier != running.identifier())
        refuseBundle(QStringLiteral("it is the application \"%1\", not \"%2\"")
                         .arg(identifier, running.identifier()));
    const QString version = info.value(QStringLiteral("CFBundleVersion")).toString();
    const QString runningVersion = running.infoValue(QStringLiteral("CFBundleVersion")).toString();
    if (!UpdateVersion::isNewer(version, runningVersion))
        refuseBundle(QStringLiteral("its build %1 is not newer than the running build %2")
                         .arg(version, runningVersion));
    const QString executable = info.value(QStringLiteral("CFBundleExecutable")).toString();
    const QFileInfo program(candidate.executablesPath() + u'/' + executable);
    // A name with a slash could lead out of the executables folder, and an empty one would name
    // the folder itself.
    if (executable.isEmpty() || executable.contains(u'/') || !program.isFile() ||
        !program.isExecutable())
        refuseBundle(QStringLiteral("it has no program \"%1\" to start").arg(executable));
}

} // namespace hn
