#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace hn {

// Stands in for the platform's user-defaults store: a typed key-value store
// of small settings. Values keep their type across a save and a load: bool,
// qint64 (every integer type is stored as qint64), double, QString, QByteArray
// (data), QVariantList and QVariantMap (whose members follow the same rule).
// Implementations are safe to use from several threads, because lookups of
// the saved language happen on worker threads too.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // Stored value, or an invalid QVariant when absent.
    virtual QVariant value(const QString& key) const = 0;
    // Stores `value` (an invalid QVariant removes the key). A value as it is stored (the same
    // type and value) changes nothing and is not written, so it never puts back over what
    // another program stored since. Throws std::invalid_argument for a type the store cannot
    // keep.
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    // Sets every key of `changes` that has a valid value and removes every key that has an
    // invalid one, as one change: one write of the store, so a reader of the store sees all
    // of them or none. Throws std::invalid_argument as setValue does, and nothing changes.
    virtual void setValues(const QVariantMap& changes) = 0;

    // Every change made while a batch is open is held and kept as one at commit(): one write
    // of the store. A batch closed without commit() (an exception on the way) drops its
    // changes, and so does a commit that the store cannot keep, which throws
    // UserDefaultsError; the store is then as it was when the batch opened. A batch opened
    // inside another belongs to the outer one.
    class Batch {
    public:
        explicit Batch(UserDefaults& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        void commit();

    private:
        UserDefaults& m_store;
        bool m_open = true;
    };

    // Called once when a change outside a batch cannot be kept (the store keeps it in memory
    // and writes it with the next change that can be kept), with what went wrong; again only
    // after a later change was kept. A handler set while the store is in trouble is called at
    // once. It may run on any thread with the store's lock held, so it must not use the store.
    using TroubleHandler = std::function<void(const QString& what)>;
    virtual void setTroubleHandler(TroubleHandler handler) = 0;

    bool contains(const QString& key) const;

    // Typed reads in the platform store's manner: boolValue is false when
    // absent; integerValue and doubleValue 0 (both convert a stored number or
    // Boolean); stringValue/dataValue give nullopt unless the stored value has
    // that type.
    bool boolValue(const QString& key) const;
    qint64 integerValue(const QString& key) const;
    double doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;

    // The process-wide store: a FileUserDefaults at PlatformPaths::current()
    // .userDefaultsFile, made on first use. Tests replace it.
    static UserDefaults& standard();
    static void setStandard(std::shared_ptr<UserDefaults> store);

    // `value` in the form the store keeps (ints -> qint64, float -> double,
    // QStringList -> QVariantList, ...). Throws std::invalid_argument for a
    // type outside the kept set, naming the key.
    static QVariant normalized(const QString& key, const QVariant& value);

protected:
    virtual void beginBatch() = 0;
    virtual void endBatch(bool commit) = 0;
};

} // namespace hn
