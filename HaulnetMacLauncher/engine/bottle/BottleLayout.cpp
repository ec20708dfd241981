/*
 * Builds the paths inside a bottle or game folder purely as text, without touching the disk. All
 * of them go through joined, so an empty base stays empty through nested calls.
 */
#include "engine/bottle/BottleLayout.h"

namespace hn::BottleLayout {

QString joined(const QString& base, const QString& relative) {
    if (base.isEmpty())
        return QString();
    if (base.endsWith(u'/'))
        return base + relative;
    return base + u'/' + relative;
}

QString withoutTrailingSlashes(QString path) {
    // The size test keeps "/" whole and ends the loop there: "///" becomes "/", "/a//" becomes
    // "/a".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString configurationFile(const QString& bottle) {
    return joined(bottle, configurationFileName);
}

QString steamExecutable(const QString& bottle) {
    return joined(bottle, steamRelativePath);
}

QString automaticGameDirectory(const QString& bottle, GameKind game) {
    return joined(joined(bottle, steamGamesRelativePath), GameKinds::rawValue(game));
}

QString gameExecutable(const QString& gameDirectory, GameKind game) {
    return joined(joined(gameDirectory, gameBinariesRelativePath), GameKinds::executable(game));
}

} // namespace hn::BottleLayout
