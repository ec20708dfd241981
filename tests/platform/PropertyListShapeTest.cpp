#include "platform/core/PropertyList.h"
#include "platform/core/PropertyListShape.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

using hn::PropertyListError;
namespace PropertyList = hn::PropertyList;

namespace {

void appendNumber(QByteArray& out, quint64 value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

// A binary property list of the given objects (object 0 at the top), with
// 4-byte offsets and references.
QByteArray binaryList(const QList<QByteArray>& objects) {
    QByteArray out("bplist00");
    QList<quint64> offsets;
    for (const QByteArray& object : objects) {
        offsets.append(static_cast<quint64>(out.size()));
        out.append(object);
    }
    const quint64 table = static_cast<quint64>(out.size());
    for (quint64 offset : offsets)
        appendNumber(out, offset, 4);
    out.append(QByteArray(6, '\0'));
    out.append('\x04'); // offset size
    out.append('\x04'); // reference size
    appendNumber(out, static_cast<quint64>(objects.size()), 8);
    appendNumber(out, 0, 8);
    appendNumber(out, table, 8);
    return out;
}

// An array (or with `marker` 0xD0 a dictionary) of the referenced objects.
QByteArray container(int marker, const QList<quint32>& references, int pairs) {
    QByteArray out;
    out.append(static_cast<char>(marker | 0x0F));
    out.append('\x12'); // the count as a 4-byte integer
    appendNumber(out, static_cast<quint64>(pairs), 4);
    for (quint32 reference : references)
        appendNumber(out, reference, 4);
    return out;
}

QByteArray array(const QList<quint32>& references) {
    return container(0xA0, references, static_cast<int>(references.size()));
}

QByteArray dictionary(quint32 key, quint32 value) {
    return container(0xD0, {key, value}, 1);
}

const QByteArray keyK("\x51k", 2); // the ASCII string "k"

// {"k": [[[...]]]} with `levels` arrays, each inside the one before.
QByteArray deepBinary(int levels) {
    QList<QByteArray> objects{dictionary(1, 2), keyK};
    for (int i = 0; i < levels; ++i)
        objects.append(i + 1 < levels ? array({static_cast<quint32>(i + 3)}) : array({}));
    return binaryList(objects);
}

QByteArray deepXml(int levels) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key>" +
           QByteArray("<array>").repeated(levels) + QByteArray("</array>").repeated(levels) +
           "</dict></plist>";
}

std::string refusal(const QByteArray& bytes) {
    try {
        PropertyList::parseDictionary(bytes);
    } catch (const PropertyListError& error) {
        return error.what();
    }
    return "(accepted)";
}

} // namespace

// A dictionary key that holds U+0000 made libplist's key accessor assert and
// abort the program; it is refused before libplist reads it.
TEST(PropertyListShape, KeysWithNulAreRefused) {
    const QByteArray utf16Key("\x62\x00\x61\x00\x00", 5); // "a", U+0000
    const QByteArray asciiKey("\x52\x61\x00", 3);         // "a", NUL
    const QByteArray value("\x10\x07", 2);
    const QByteArray utf16 = binaryList({dictionary(1, 2), utf16Key, value});
    EXPECT_EQ(refusal(utf16), "a dictionary key of the property list holds a NUL character");
    EXPECT_EQ(refusal(binaryList({dictionary(1, 2), asciiKey, value})),
              "a dictionary key of the property list holds a NUL character");
    EXPECT_EQ(refusal(binaryList({dictionary(2, 1), value, value})),
              "a dictionary key of the property list is not a string");

    const QByteArray fine("\x62\x00\x61\x00\xfc", 5); // "aü"
    EXPECT_EQ(PropertyList::parseDictionary(binaryList({dictionary(1, 2), fine, value})),
              (QVariantMap{{QString::fromUtf8("a\xc3\xbc"), qint64(7)}}));
}

// Lists at the limit read; one level more is refused without a leak (the
// error used to be thrown past the dictionary iterator and its key), and
// lists deep enough to overflow libplist's recursion are refused before it
// parses them, within the file size bound.
TEST(PropertyListShape, NestingIsBoundedOnTheRawBytes) {
    EXPECT_EQ(PropertyList::parseDictionary(deepBinary(PropertyList::maximumDepth)).size(), 1);
    EXPECT_EQ(PropertyList::parseDictionary(deepXml(PropertyList::maximumDepth)).size(), 1);
    const std::string tooDeep = "the property list is nested too deeply";
    for (int levels : {PropertyList::maximumDepth + 1, 100000}) {
        const QByteArray binary = deepBinary(levels);
        ASSERT_LE(binary.size(), PropertyList::maximumFileSize);
        EXPECT_EQ(refusal(binary), tooDeep) << levels;
    }
    for (int levels : {PropertyList::maximumDepth + 1, 200000}) {
        const QByteArray xml = deepXml(levels);
        ASSERT_LE(xml.size(), PropertyList::maximumFileSize);
        EXPECT_EQ(refusal(xml), tooDeep) << levels;
    }
    // Closing tags inside comments and CDATA do not hide the depth.
    const QByteArray hidden = "<plist><dict><key>k</key>" +
                              QByteArray("<array><!-- </array> --><![CDATA[</array>]]>")
                                  .repeated(PropertyList::maximumDepth + 1) +
                              "</dict></plist>";
    EXPECT_EQ(refusal(hidden), tooDeep);
}

// libplist copies an object at each of its references: 40 arrays that each
// refer twice to the next would make 2^40 values from a few hundred bytes.
TEST(PropertyListShape, SharedObjectsAreCountedAtEveryUse) {
    QList<QByteArray> objects{dictionary(1, 2), keyK};
    const int levels = 40;
    for (int i = 0; i < levels; ++i) {
        const quint32 next = static_cast<quint32>(i + 3);
        objects.append(i + 1 < levels ? array({next, next}) : array({}));
    }
    EXPECT_EQ(refusal(binaryList(objects)), "the property list holds too many values");

    EXPECT_EQ(refusal(binaryList({array({0})})), "the property list refers to itself");
}
