#include "platform/core/MemoryUserDefaults.h"

namespace hn {

MemoryUserDefaults::MemoryUserDefaults(const QVariantMap& initial) {
    for (auto it = initial.begin(); it != initial.end(); ++it)
        m_values.insert(it.key(), normalized(it.key(), it.value()));
}

QVariant MemoryUserDefaults::value(const QString& key) const {
    std::lock_guard lock(m_mutex);
    return m_values.value(key);
}

void MemoryUserDefaults::setValue(const QString& key, const QVariant& value) {
    if (!value.isValid()) {
        remove(key);
        return;
    }
    const QVariant kept = normalized(key, value);
    std::lock_guard lock(m_mutex);
    m_values.insert(key, kept);
    changed(m_values);
}

void MemoryUserDefaults::remove(const QString& key) {
    std::lock_guard lock(m_mutex);
    if (m_values.remove(key) > 0)
        changed(m_values);
}

QVariantMap MemoryUserDefaults::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_values;
}

void MemoryUserDefaults::changed(const QVariantMap&) {}

void MemoryUserDefaults::replaceContents(QVariantMap contents) {
    std::lock_guard lock(m_mutex);
    m_values = std::move(contents);
}

} // namespace hn
