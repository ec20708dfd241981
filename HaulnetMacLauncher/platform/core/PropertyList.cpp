/*
 * Turns a property list into Qt values with libplist. A file is read into memory under a size
 * bound and handed to the parser for bytes, which checks size and shape before libplist sees
 * anything, then requires a dictionary at the top. The conversion walks libplist's tree with two
 * functions that call each other, one for dictionaries and one for any node, passing the depth
 * along. The Qt values are copies, so the tree is freed once the conversion returns or throws.
 */
#include "platform/core/PropertyList.h"

#include "platform/core/PropertyListShape.h"

#include <QDateTime>
#include <QFile>

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

namespace hn::PropertyList {
namespace {

// Meant for the root only: plist_free releases a node with all its children, so the nodes met
// during the walk are borrowed and must not be freed.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

struct CFree {
    void operator()(void* memory) const { free(memory); }
};
using DictIterPtr = std::unique_ptr<void, CFree>;
using KeyPtr = std::unique_ptr<char, CFree>;

// Property-list dates count seconds from 2001-01-01 00:00:00 UTC.
const QDateTime& referenceDate() {
    static const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return epoch;
}

QVariant toVariant(plist_t node, int depth);

QVariantMap dictionaryToVariant(plist_t node, int depth) {
    QVariantMap map;
    plist_dict_iter raw = nullptr;
    plist_dict_new_iter(node, &raw);
    // Owned at once: a value nested too deeply throws out of this loop.
    const DictIterPtr it(raw);
    if (!it)
        return map;
    for (;;) {
        char* rawKey = nullptr;
        plist_t value = nullptr;
        // The key is a copy that the caller must free, while the value still belongs to the tree.
        // A null value marks the end of the dictionary.
        plist_dict_next_item(node, it.get(), &rawKey, &value);
        const KeyPtr key(rawKey);
        if (!value)
            break;
        if (key)
            map.insert(QString::fromUtf8(key.get()), toVariant(value, depth + 1));
    }
    return map;
}

QVariant toVariant(plist_t node, int depth) {
    // Nested containers are bounded so a hostile file cannot exhaust the stack.
    if (depth > maximumDepth)
        throw PropertyListError("the property list is nested too deeply");
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The cast reads the 64 bits as signed, so 0xFFFFFFFFFFFFFFFF becomes -1.
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return QVariant(QString::fromUtf8(text ? text : "", static_cast<qsizetype>(length)));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* data = plist_get_data_ptr(node, &length);
        return QVariant(QByteArray(data ? data : "", static_cast<qsizetype>(length)));
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        // Widened before multiplying, since 32 bits would overflow after about 25 days. For
        // example, 86400 s and 500000 µs give 86400500 ms, which is 2001-01-02 00:00:00.500 UTC.
        return QVariant(referenceDate().addMSecs(qint64(seconds) * 1000 + micros / 1000));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i)
            list.append(toVariant(plist_array_get_item(node, i), depth + 1));
        return list;
    }
    case PLIST_DICT:
        return dictionaryToVariant(node, depth);
    // Other node types become an invalid QVariant, which still takes its place in the list or map
    // around it.
    default:
        return {};
    }
}

} // namespace

QVariantMap parseDictionary(const QByteArray& bytes) {
    if (bytes.size() > maximumFileSize)
        throw PropertyListError("the property list is larger than 4 MiB");
    if (bytes.isEmpty())
        throw PropertyListError("the property list is empty");
    checkShape(bytes);
    plist_t raw = nullptr;
    // The size bound above keeps this cast from truncating. On failure raw stays null, which the
    // test of root catches.
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &raw);
    PlistPtr root(raw);
    if (!root)
        throw PropertyListError("the data is not a property list");
    if (plist_get_node_type(root.get()) != PLIST_DICT)
        throw PropertyListError("the property list does not hold a dictionary at its top level");
    return dictionaryToVariant(root.get(), 0);
}

QVariantMap readDictionary(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PropertyListError(
            QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    if (file.size() > maximumFileSize)
        throw PropertyListError(
            QStringLiteral("%1 is larger than 4 MiB").arg(path).toStdString());
    // One byte more than allowed is requested, so a file that grew after the size check, or whose
    // reported size was too small, still reaches parseDictionary as too large instead of being cut
    // off unnoticed.
    const QByteArray bytes = file.read(maximumFileSize + 1);
    try {
        return parseDictionary(bytes);
    } catch (const PropertyListError& error) {
        // parseDictionary does not know the path, so it is put in front of the message here.
        throw PropertyListError(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(error.what()))
                                    .toStdString());
    }
}

} // namespace hn::PropertyList
