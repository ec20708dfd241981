#pragma once

#include "platform/core/UserDefaults.h"

#include <QVariantMap>
#include <mutex>

namespace hn {

// A user-defaults store that lives only in memory: for tests, and the base of
// the file-backed store.
class MemoryUserDefaults : public UserDefaults {
public:
    MemoryUserDefaults() = default;
    explicit MemoryUserDefaults(const QVariantMap& initial);

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

    // Every key and its value, as stored.
    QVariantMap snapshot() const;

protected:
    // Runs after every change, with the lock held and the new contents.
    virtual void changed(const QVariantMap& contents);
    // Replaces the contents without running `changed`.
    void replaceContents(QVariantMap contents);

private:
    mutable std::mutex m_mutex;
    QVariantMap m_values;
};

} // namespace hn
