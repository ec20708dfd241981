/*
 * Checks how property list bytes become a typed map, and how a Bundle derives its folders and
 * settings from a path. The same dictionary literal is parsed directly and later written as a
 * temporary bundle's Info.plist, so a change to it can affect both groups of tests. The last test
 * reads the bundle at the build's own path, so that bundle must exist before it runs.
 */
#include "platform/core/PropertyList.h"

#include "kit/BuildPaths.h"
#include "platform/core/Bundle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using hn::Bundle;
using hn::PropertyListError;
namespace PropertyList = hn::PropertyList;

namespace {

const QByteArray xmlDictionary = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>CFBundleShortVersionString</key><string>1.4.2</string>
  <key>HNXReportDeliveryEnabled</key><true/>
  <key>Count</key><integer>7</integer>
  <key>Ratio</key><real>0.5</real>
  <key>Blob</key><data>AAEC</data>
  <key>When</key><date>2001-01-01T00:01:00Z</date>
  <key>List</key><array><string>a</string><integer>2</integer></array>
  <key>Nested</key><dict><key>Name</key><string>Gr&#252;n</string></dict>
</dict></plist>)";

// A failed open returns from this helper only, and the calling test goes on. The file is closed
// when `file` goes out of scope, so the caller can read the bytes at once; a second call replaces
// the old content.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(PropertyList, ValuesKeepTheirTypes) {
    const QVariantMap map = PropertyList::parseDictionary(xmlDictionary);
    // The type is checked apart from the text because toString() would also convert a number.
    EXPECT_EQ(map.value("CFBundleShortVersionString").typeId(), QMetaType::QString);
    EXPECT_EQ(map.value("CFBundleShortVersionString").toString(), "1.4.2");
    EXPECT_EQ(map.value("HNXReportDeliveryEnabled").typeId(), QMetaType::Bool);
    EXPECT_TRUE(map.value("HNXReportDeliveryEnabled").toBool());
    EXPECT_EQ(map.value("Count").toLongLong(), 7);
    EXPECT_DOUBLE_EQ(map.value("Ratio").toDouble(), 0.5);
    // The length is given because the first byte is zero: without it the expected array would end
    // there and be empty.
    EXPECT_EQ(map.value("Blob").toByteArray(), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(map.value("When").toDateTime().toUTC().toString(Qt::ISODate), "2001-01-01T00:01:00Z");
    EXPECT_EQ(map.value("List").toList().size(), 2);
    EXPECT_EQ(map.value("Nested").toMap().value("Name").toString(), QString::fromUtf8("Grün"));
}

TEST(PropertyList, BadInputIsAnErrorNotACrash) {
    // The fourth case is well formed but has an array at its root. The binary one is the 8-byte
    // header plus three bytes, hence 11, and the last is one byte over the limit.
    const QByteArray cases[] = {
        "",
        "not a plist at all",
        "<?xml version=\"1.0\"?><plist><dict><key>a</key>",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>",
        QByteArray("bplist00\xff\xff\xff", 11),
        QByteArray(PropertyList::maximumFileSize + 1, ' '),
    };
    for (const QByteArray& bytes : cases)
        EXPECT_THROW(PropertyList::parseDictionary(bytes), PropertyListError)
            << bytes.left(40).constData();
}

TEST(Bundle, FindsItsFoldersFromTheExecutable) {
    // No test step creates these paths, so the folders must follow from the path's text alone.
    const auto bundle = Bundle::containing("/tmp/x/Haulnet.app/Contents/MacOS/Haulnet");
    ASSERT_TRUE(bundle.has_value());
    EXPECT_EQ(bundle->bundlePath(), "/tmp/x/Haulnet.app");
    EXPECT_EQ(bundle->resourcesPath(), "/tmp/x/Haulnet.app/Contents/Resources");
    EXPECT_EQ(bundle->resourcePath("en.lproj/Localizable.json"),
              "/tmp/x/Haulnet.app/Contents/Resources/en.lproj/Localizable.json");
    EXPECT_FALSE(Bundle::containing("/usr/bin/true").has_value());
    // The Contents/MacOS layout is not enough: the folder above it must be an .app.
    EXPECT_FALSE(Bundle::containing("/tmp/x/Contents/MacOS/Haulnet").has_value());
}

TEST(Bundle, InformationDictionaryErrors) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only a name so far: with nothing on disk, infoDictionary() throws while the lenient readers
    // return empty values.
    const Bundle bundle(dir.filePath("Test.app"));
    EXPECT_THROW(bundle.infoDictionary(), PropertyListError);
    EXPECT_TRUE(bundle.infoDictionaryOrEmpty().isEmpty());
    EXPECT_TRUE(bundle.identifier().isEmpty());

    ASSERT_TRUE(QDir().mkpath(bundle.contentsPath()));
    writeFile(bundle.infoPlistPath(), "garbage");
    EXPECT_THROW(bundle.infoDictionary(), PropertyListError);
    EXPECT_FALSE(bundle.infoValue("CFBundleIdentifier").isValid());

    // The same Bundle object has just failed on garbage, so this passes only if it reads the file
    // again.
    writeFile(bundle.infoPlistPath(), xmlDictionary);
    EXPECT_EQ(bundle.infoValue("CFBundleShortVersionString").toString(), "1.4.2");
}

TEST(Bundle, BuiltBundleCarriesItsSettings) {
    const Bundle bundle(QString::fromStdString(hn::testkit::BuildPaths::bundleDir()));
    const QVariantMap info = bundle.infoDictionary();
    // A missing key gives an invalid QVariant, whose type is not QString, so this check covers
    // absence too.
    for (const char* key : {"CFBundleShortVersionString", "CFBundleVersion", "CFBundleIdentifier",
                            "HNXReleaseChannel", "SUFeedURL", "SUPublicEDKey"})
        EXPECT_EQ(info.value(key).typeId(), QMetaType::QString) << key;
    EXPECT_EQ(info.value("HNXReportDeliveryEnabled").typeId(), QMetaType::Bool);
    EXPECT_FALSE(bundle.identifier().isEmpty());
}
