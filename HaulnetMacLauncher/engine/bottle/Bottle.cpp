/*
 * Cuts a bottle's display name out of its path on each call, storing nothing.
 */
#include "engine/bottle/Bottle.h"

#include "engine/bottle/BottleLayout.h"

namespace hn {

QString Bottle::name() const {
    const QString path = BottleLayout::withoutTrailingSlashes(m_path);
    if (path == u"/")
        return path;
    return path.sliced(path.lastIndexOf(u'/') + 1);
}

} // namespace hn
