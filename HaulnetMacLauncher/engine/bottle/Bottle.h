#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace hn {

// One CrossOver bottle, identified by the folder that holds its cxbottle.conf.
// Bottles are found anew on every scan; only the selected path is stored.
class Bottle {
    Q_GADGET
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)

public:
    Bottle() = default;
    explicit Bottle(QString path) : m_path(std::move(path)) {}

    QString path() const { return m_path; }
    QString id() const { return m_path; }
    // The folder's name, as the bottle pickers show it; a trailing slash is ignored.
    QString name() const;

    bool operator==(const Bottle&) const = default;

private:
    QString m_path;
};

inline size_t qHash(const Bottle& bottle, size_t seed = 0) {
    return qHash(bottle.path(), seed);
}

} // namespace hn

Q_DECLARE_METATYPE(hn::Bottle)
