#pragma once

#include <QString>
#include <QVariant>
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
    // Stores `value` (an invalid QVariant removes the key). Throws
    // std::invalid_argument for a type the store cannot keep.
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;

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
};

} // namespace hn
