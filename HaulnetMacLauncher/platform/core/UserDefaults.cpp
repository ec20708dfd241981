/*
 * Holds the part of the settings store that does not depend on how values are kept: typed reads,
 * batch scoping, the process-wide instance and the reduction of values to a small set of types.
 * The typed reads all go through the virtual value() and test for exactly the types that
 * normalized() produces, so a store has to pass values through normalized() before keeping them.
 * Batch turns scope into beginBatch() and endBatch() calls on the store.
 */
#include "platform/core/UserDefaults.h"

#include "platform/core/FileUserDefaults.h"
#include "platform/core/PlatformPaths.h"

#include <QStringList>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace hn {
namespace {

std::mutex& standardMutex() {
    static std::mutex mutex;
    return mutex;
}

// A function-local static is built on the first call, so it is ready even when another static's
// initialisation asks for it. Access it only with standardMutex() held.
std::shared_ptr<UserDefaults>& standardStore() {
    static std::shared_ptr<UserDefaults> store;
    return store;
}

// Three types are enough, because normalized() turns the other integer types into LongLong and
// Float into Double.
bool isNumber(const QVariant& value) {
    const int type = value.typeId();
    return type == QMetaType::LongLong || type == QMetaType::Double || type == QMetaType::Bool;
}

// A double read as an integer: truncated toward zero, clamped to the range,
// and 0 for NaN (a plain cast of those is undefined).
qint64 truncated(double value) {
    // NaN fails both comparisons below, so it has to be caught before the cast. Otherwise -2.7
    // gives -2 and 1e19 gives the largest qint64.
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9223372036854775807.0; // 2^63, the first value out of range
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

// Inside a container an invalid value has no meaning, whereas at the top level setValue() takes it
// as a removal. The recursion through normalized() applies the same rule at every depth.
QVariant normalizedMember(const QString& key, const QVariant& value) {
    if (!value.isValid())
        throw std::invalid_argument("user default \"" + key.toStdString() +
                                    "\": a list or dictionary cannot hold an empty value");
    return UserDefaults::normalized(key, value);
}

} // namespace

UserDefaults::Batch::Batch(UserDefaults& store) : m_store(store) {
    m_store.beginBatch();
}

UserDefaults::Batch::~Batch() {
    if (m_open)
        m_store.endBatch(false);
}

void UserDefaults::Batch::commit() {
    if (!m_open)
        return;
    // Cleared before endBatch(), which may throw: the destructor then does not end the same batch
    // a second time. It also makes a repeated commit() do nothing.
    m_open = false;
    m_store.endBatch(true);
}

bool UserDefaults::contains(const QString& key) const {
    // A stored false, 0 or empty text still counts as present; only an invalid QVariant means
    // absent.
    return value(key).isValid();
}

bool UserDefaults::boolValue(const QString& key) const {
    const QVariant stored = value(key);
    // Compared as a double, so a stored 0.5 is true; truncating it first would make it false.
    if (isNumber(stored))
        return stored.toDouble() != 0.0;
    if (stored.typeId() == QMetaType::QString) {
        // The platform store reads "YES"/"true"/a non-zero number as true.
        const QString text = stored.toString().trimmed().toLower();
        return text == QLatin1String("yes") || text == QLatin1String("true") ||
               text.toLongLong() != 0;
    }
    return false;
}

qint64 UserDefaults::integerValue(const QString& key) const {
    const QVariant stored = value(key);
    // Read without a detour through double, which cannot hold every integer above 2^53:
    // 9007199254740993 would come back as 9007199254740992.
    if (stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Bool)
        return stored.toLongLong();
    if (stored.typeId() == QMetaType::Double)
        return truncated(stored.toDouble());
    if (stored.typeId() == QMetaType::QString)
        return stored.toString().trimmed().toLongLong();
    return 0;
}

double UserDefaults::doubleValue(const QString& key) const {
    const QVariant stored = value(key);
    if (isNumber(stored))
        return stored.toDouble();
    if (stored.typeId() == QMetaType::QString)
        return stored.toString().trimmed().toDouble();
    return 0.0;
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const {
    const QVariant stored = value(key);
    // The type is tested first because QVariant would convert: a stored 5 would otherwise be
    // returned as the text "5".
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return stored.toString();
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const {
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return stored.toByteArray();
}

UserDefaults& UserDefaults::standard() {
    // Held across the test and the creation, so threads arriving together on first use get one
    // store, not two.
    std::lock_guard lock(standardMutex());
    auto& store = standardStore();
    if (!store)
        store = std::make_shared<FileUserDefaults>(PlatformPaths::current().userDefaultsFile);
    return *store;
}

void UserDefaults::setStandard(std::shared_ptr<UserDefaults> store) {
    std::lock_guard lock(standardMutex());
    // Setting a null pointer makes the next standard() call create the file store anew.
    standardStore() = std::move(store);
}

QVariant UserDefaults::normalized(const QString& key, const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return value;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Checked before the conversion, which would wrap to a negative number: 2^63 - 1 is kept,
        // 2^63 is refused.
        if (value.toULongLong() > static_cast<quint64>(std::numeric_limits<qint64>::max()))
            throw std::invalid_argument("user default \"" + key.toStdString() +
                                        "\": the integer is too large to keep");
        return QVariant(value.toLongLong());
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& text : value.toStringList())
            list.append(text);
        return list;
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        // A member that cannot be kept throws out of the whole call, so a partly converted list is
        // never returned.
        for (const QVariant& member : value.toList())
            list.append(normalizedMember(key, member));
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it)
            map.insert(it.key(), normalizedMember(key, it.value()));
        return map;
    }
    default:
        // An invalid QVariant passed directly also ends here, so a caller has to handle removal
        // before normalizing. It has no type name, hence the "unknown".
        throw std::invalid_argument("user default \"" + key.toStdString() + "\": values of type " +
                                    std::string(value.typeName() ? value.typeName() : "unknown") +
                                    " cannot be stored; use text, a number, data, a list or a "
                                    "dictionary");
    }
}

} // namespace hn
