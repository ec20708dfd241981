#pragma once

#include "platform/core/UserDefaults.h"

#include <QVariantMap>
#include <mutex>
#include <optional>

namespace hn {

// A user-defaults store that lives only in memory: for tests, and the base of
// the file-backed store, which keeps each change through keep().
class MemoryUserDefaults : public UserDefaults {
public:
    MemoryUserDefaults() = default;
    explicit MemoryUserDefaults(const QVariantMap& initial);

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    void setValues(const QVariantMap& changes) override;
    void setTroubleHandler(TroubleHandler handler) override;

    // Every key and its value, as stored.
    QVariantMap snapshot() const;

protected:
    void beginBatch() override;
    void endBatch(bool commit) override;

    // Keeps one change, with the lock held: `changes` maps each changed key to its new value
    // (an invalid one: removed), together with every change not kept before. Gives back the
    // store's whole contents after the change when they may hold more than this store's
    // changes (another program's), or nothing. Throws std::runtime_error saying what went
    // wrong when the change cannot be kept.
    virtual std::optional<QVariantMap> keep(const QVariantMap& changes);
    // Replaces the contents without keeping them.
    void replaceContents(QVariantMap contents);
    // Changes to keep with the next change that can be kept.
    void keepLater(const QVariantMap& changes);
    // Applies `changes` to `values`: a valid value is set, an invalid one removes its key.
    static void applyChanges(QVariantMap& values, const QVariantMap& changes);
    // The store is in trouble before any change (its file could not be used): told as a
    // change that could not be kept is.
    void reportTrouble(const QString& what);

private:
    void change(const QVariantMap& changes);
    void keepLocked(const QVariantMap& changes);

    mutable std::mutex m_mutex;
    QVariantMap m_values;
    // Changes that could not be kept yet; they go with the next one.
    QVariantMap m_unkept;
    int m_batchDepth = 0;
    QVariantMap m_batchBase;
    QVariantMap m_batchChanges;
    TroubleHandler m_troubleHandler;
    std::optional<QString> m_trouble;
};

} // namespace hn
