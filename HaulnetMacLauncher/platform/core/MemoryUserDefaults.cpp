/*
 * Holds keyed values in a mutex-guarded map and hands each real change to the virtual keep(),
 * which stores nothing here. Sets and removals become change maps, are normalized before the lock
 * is taken and then filtered against the stored values. Outside a batch, a failed keep leaves the
 * new value in memory and queues it for the next try. Inside one, changes are collected and kept
 * once by the outermost end, which restores the starting values and throws on failure. Code that
 * runs with the lock held, such as the trouble handler, must not call the locking methods.
 */
#include "platform/core/MemoryUserDefaults.h"

#include "platform/core/UserDefaultsError.h"

#include <algorithm>
#include <utility>

namespace hn {
namespace {

// Equal and of one type at every depth: QVariant's own comparison takes 1 and 1.0 and true
// for one value, which the store keeps apart.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::QVariantList) {
        const QVariantList left = a.toList();
        const QVariantList right = b.toList();
        // The sizes are compared first because this std::equal reads as many items from the right
        // list as the left one has.
        return left.size() == right.size() &&
               std::equal(left.begin(), left.end(), right.begin(), sameValue);
    }
    if (a.typeId() == QMetaType::QVariantMap) {
        const QVariantMap left = a.toMap();
        const QVariantMap right = b.toMap();
        // Maps iterate in key order, so once the keys match, the values line up in pairs. {"a": 1}
        // and {"a": 1.0} pass the key test and then differ by type.
        return left.keys() == right.keys() &&
               std::equal(left.begin(), left.end(), right.begin(), sameValue);
    }
    return a == b;
}

} // namespace

void MemoryUserDefaults::applyChanges(QVariantMap& values, const QVariantMap& changes) {
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().isValid())
            values.insert(it.key(), it.value());
        else
            values.remove(it.key());
    }
}

MemoryUserDefaults::MemoryUserDefaults(const QVariantMap& initial) {
    for (auto it = initial.begin(); it != initial.end(); ++it)
        m_values.insert(it.key(), normalized(it.key(), it.value()));
}

QVariant MemoryUserDefaults::value(const QString& key) const {
    std::lock_guard lock(m_mutex);
    return m_values.value(key);
}

void MemoryUserDefaults::setValue(const QString& key, const QVariant& value) {
    setValues({{key, value}});
}

void MemoryUserDefaults::remove(const QString& key) {
    setValues({{key, QVariant()}});
}

void MemoryUserDefaults::setValues(const QVariantMap& changes) {
    QVariantMap kept;
    for (auto it = changes.begin(); it != changes.end(); ++it)
        kept.insert(it.key(), it.value().isValid() ? normalized(it.key(), it.value()) : QVariant());
    change(kept);
}

void MemoryUserDefaults::change(const QVariantMap& changes) {
    std::lock_guard lock(m_mutex);
    // A removal of an absent key, or a value as it is stored, changes nothing and is not
    // written: written again, it would put back a value another program stored since.
    QVariantMap effective;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const auto stored = m_values.constFind(it.key());
        // An invalid value for an absent key changes nothing; for a present key its type differs
        // from the stored one, so the removal goes through.
        const bool unchanged =
            stored == m_values.constEnd() ? !it.value().isValid() : sameValue(*stored, it.value());
        if (!unchanged)
            effective.insert(it.key(), it.value());
    }
    if (effective.isEmpty())
        return;
    applyChanges(m_values, effective);
    if (m_batchDepth > 0) {
        // A later change to the same key overwrites the earlier one, so only the last value
        // reaches keep().
        m_batchChanges.insert(effective);
        return;
    }
    try {
        keepLocked(effective);
    } catch (const std::runtime_error& error) {
        // Kept in memory; the next change that can be kept takes it along.
        m_unkept.insert(effective);
        // m_trouble stays set until a keep succeeds, so a run of failures calls the handler once
        // and then only updates the text.
        const bool first = !m_trouble;
        m_trouble = QString::fromUtf8(error.what());
        if (first && m_troubleHandler)
            m_troubleHandler(*m_trouble);
    }
}

void MemoryUserDefaults::keepLocked(const QVariantMap& changes) {
    // Waiting changes go in first so that newer ones win: with {a: 1, b: 2} waiting and {a: 3}
    // arriving, keep() gets {a: 3, b: 2}. If it throws, m_unkept and m_trouble stay as they were.
    QVariantMap attempt = m_unkept;
    attempt.insert(changes);
    if (const auto contents = keep(attempt))
        m_values = *contents;
    m_unkept.clear();
    m_trouble.reset();
}

void MemoryUserDefaults::setTroubleHandler(TroubleHandler handler) {
    std::lock_guard lock(m_mutex);
    m_troubleHandler = std::move(handler);
    // Trouble may have begun before a handler was set, so a new handler is told of it at once.
    if (m_trouble && m_troubleHandler)
        m_troubleHandler(*m_trouble);
}

void MemoryUserDefaults::beginBatch() {
    std::lock_guard lock(m_mutex);
    if (m_batchDepth++ > 0)
        return;
    m_batchBase = m_values;
    m_batchChanges.clear();
}

void MemoryUserDefaults::endBatch(bool commit) {
    std::lock_guard lock(m_mutex);
    if (--m_batchDepth > 0)
        return;
    const QVariantMap changes = std::exchange(m_batchChanges, {});
    const QVariantMap base = std::exchange(m_batchBase, {});
    // Dropping the batch needs no write, since nothing in it was passed to keep() yet.
    if (!commit) {
        m_values = base;
        return;
    }
    if (changes.isEmpty())
        return;
    try {
        keepLocked(changes);
    } catch (const std::runtime_error& error) {
        m_values = base;
        throw UserDefaultsError(error.what());
    }
}

QVariantMap MemoryUserDefaults::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_values;
}

std::optional<QVariantMap> MemoryUserDefaults::keep(const QVariantMap&) {
    return std::nullopt;
}

void MemoryUserDefaults::replaceContents(QVariantMap contents) {
    std::lock_guard lock(m_mutex);
    m_values = std::move(contents);
}

void MemoryUserDefaults::reportTrouble(const QString& what) {
    std::lock_guard lock(m_mutex);
    m_trouble = what;
    if (m_troubleHandler)
        m_troubleHandler(what);
}

void MemoryUserDefaults::keepLater(const QVariantMap& changes) {
    std::lock_guard lock(m_mutex);
    m_unkept.insert(changes);
}

} // namespace hn
