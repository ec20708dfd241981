#pragma once

#include "kit/BuildPaths.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace hn::test {

// The source file of every view of the module, in any of qml/'s subfolders,
// sorted by file name (the views' names are unique across the folders).
inline QList<QFileInfo> viewSources() {
    QList<QFileInfo> files;
    QDirIterator it(
        QString::fromStdString(hn::testkit::BuildPaths::sourceDir() + "/HaulnetMacLauncher/ui/qml"),
        {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QFileInfo(it.next());
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
    return files;
}

} // namespace hn::test
