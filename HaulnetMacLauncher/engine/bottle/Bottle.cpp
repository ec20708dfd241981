#include "engine/bottle/Bottle.h"

namespace hn {

QString Bottle::name() const {
    QStringView path = m_path;
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path == u"/")
        return QStringLiteral("/");
    return path.sliced(path.lastIndexOf(u'/') + 1).toString();
}

} // namespace hn
