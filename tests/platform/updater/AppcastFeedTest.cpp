/*
 * Checks how AppcastFeed::parse turns the bytes of an update feed into UpdateItem values. The
 * documents are built in memory: feed() wraps item markup in a complete RSS channel, so a test
 * spells out only the part it is about. Two outcomes are kept apart: an item that can't be
 * installed is dropped while its neighbours survive, and a document that is malformed or breaks a
 * bound makes the whole parse throw AppcastFeed::Error.
 */
#include "platform/update/AppcastFeed.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

// The prologue goes before the root element because XML allows a document type declaration nowhere
// else. The root binds the sparkle prefix that the items use.
QByteArray feed(const QByteArray& items, const QByteArray& prologue = {}) {
    return prologue +
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/"
           "sparkle\"><channel><title>Launcher</title>" +
           items + "</channel></rss>";
}

// Has its versions as child elements and names no system. Later tests put it beside a doubtful
// item and count the results, so it must stay installable.
const QByteArray fullItem =
    "<item><title>Version 2.1</title>"
    "<sparkle:version>210</sparkle:version>"
    "<sparkle:shortVersionString>2.1</sparkle:shortVersionString>"
    "<sparkle:channel>beta</sparkle:channel>"
    "<sparkle:releaseNotesLink>https://updates.example/notes/2.1.html</sparkle:releaseNotesLink>"
    "<pubDate>Mon, 14 Dec 2026 10:00:00 +0000</pubDate>"
    "<enclosure url=\"https://updates.example/Launcher-2.1.tar.gz\" length=\"1234\" "
    "type=\"application/octet-stream\" sparkle:edSignature=\"c2lnbmF0dXJl\"/></item>";

TEST(AppcastFeed, ReadsEveryFieldOfAnItem) {
    const auto items = AppcastFeed::parse(feed(fullItem));
    ASSERT_EQ(items.size(), 1u);
    const UpdateItem& item = items.front();
    EXPECT_EQ(item.title, QStringLiteral("Version 2.1"));
    EXPECT_EQ(item.version, QStringLiteral("210"));
    EXPECT_EQ(item.displayVersionString(), QStringLiteral("2.1"));
    EXPECT_EQ(item.channel, QStringLiteral("beta"));
    EXPECT_EQ(item.releaseNotesUrl, QUrl(QStringLiteral("https://updates.example/notes/2.1.html")));
    EXPECT_EQ(item.downloadUrl,
              QUrl(QStringLiteral("https://updates.example/Launcher-2.1.tar.gz")));
    EXPECT_EQ(item.length, 1234);
    EXPECT_EQ(item.edSignature, QStringLiteral("c2lnbmF0dXJl"));
}

TEST(AppcastFeed, TakesTheVersionsFromTheEnclosureWhenTheItemLacksThem) {
    // The item has no version elements of its own, so 7 and 0.7 can only come from the enclosure's
    // attributes.
    const auto items = AppcastFeed::parse(
        feed("<item><enclosure url=\"https://u.example/a.zip\" length=\"5\" sparkle:version=\"7\" "
             "sparkle:shortVersionString=\"0.7\" sparkle:edSignature=\"AA==\"/></item>"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.front().version, QStringLiteral("7"));
    EXPECT_EQ(items.front().displayVersion, QStringLiteral("0.7"));
    EXPECT_TRUE(items.front().channel.isEmpty());
}

TEST(AppcastFeed, LeavesOutItemsThatCannotBeInstalled) {
    // Each entry spoils one thing in an otherwise installable enclosure, so a failure points at
    // the one rule that was lost.
    const char* enclosures[] = {
        "url=\"http://u.example/a.zip\" length=\"5\" sparkle:version=\"7\" "
        "sparkle:edSignature=\"AA==\"",
        "url=\"https://u.example/a.zip\" length=\"0\" sparkle:version=\"7\" "
        "sparkle:edSignature=\"AA==\"",
        "url=\"https://u.example/a.zip\" length=\"x\" sparkle:version=\"7\" "
        "sparkle:edSignature=\"AA==\"",
        "url=\"https://u.example/a.zip\" length=\"5\" sparkle:edSignature=\"AA==\"",
        "url=\"https://u.example/a.zip\" length=\"5\" sparkle:version=\"7\"",
        // Whole and signed, but not for this system.
        "url=\"https://u.example/a.zip\" length=\"5\" sparkle:version=\"7\" "
        "sparkle:edSignature=\"AA==\" sparkle:os=\"windows\"",
        "url=\"https://u.example/a.zip\" length=\"5\" sparkle:version=\"7\" "
        "sparkle:edSignature=\"AA==\" sparkle:os=\"linux\"",
        // A delta at the top level patches one older build; it is no bundle.
        "url=\"https://u.example/a.delta\" length=\"5\" sparkle:version=\"7\" "
        "sparkle:edSignature=\"AA==\" sparkle:deltaFrom=\"6\"",
    };
    for (const char* enclosure : enclosures) {
        SCOPED_TRACE(enclosure);
        const QByteArray item = QByteArray("<item><enclosure ") + enclosure + "/></item>";
        // A count of 1 means the spoiled item went and fullItem after it was still read. A count
        // of 2 would mean it was accepted, and a throw that one bad item cost the whole feed.
        EXPECT_TRUE(AppcastFeed::parse(feed(item + fullItem)).size() == 1u);
    }
    // Cuts the six characters of the opening item tag from fullItem, so that the system can be
    // named in a child element instead of the enclosure's attribute.
    const QByteArray other = "<item><sparkle:os>windows</sparkle:os>" + fullItem.mid(6);
    EXPECT_TRUE(AppcastFeed::parse(feed(other + fullItem)).size() == 1u);
    // The system's name in any case, and with the spaces around it that a hand-written feed
    // may have, is this one.
    for (const char* system : {"macos", "macOS", "MACOS", " macos "}) {
        SCOPED_TRACE(system);
        const QByteArray mac = QByteArray("<item><enclosure url=\"https://u.example/a.zip\" "
                                          "length=\"5\" sparkle:version=\"7\" "
                                          "sparkle:edSignature=\"AA==\" sparkle:os=\"") +
                               system + "\"/></item>";
        EXPECT_TRUE(AppcastFeed::parse(feed(mac + fullItem)).size() == 2u);
    }
}

TEST(AppcastFeed, RefusesHostileOrBrokenDocumentsWithinItsBounds) {
    // Each level repeats the one before ten times: a is 10 characters, b 100, c 1,000 and d
    // 10,000, so a title with three of d would grow to 30,000.
    const QByteArray laughs =
        "<!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
        "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>";
    const QByteArray external = "<!DOCTYPE rss [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>";
    QByteArray deep;
    for (int i = 0; i < 40; ++i)
        deep += "<n>";
    for (int i = 0; i < 40; ++i)
        deep += "</n>";
    const QByteArray hugeAttribute =
        "<item><enclosure url=\"https://u.example/" + QByteArray(20'000, 'a') + "\"/></item>";
    // None of these items has an enclosure. The expected throw shows that items count towards the
    // bound even when they would be left out.
    QByteArray manyItems;
    for (int i = 0; i < 501; ++i)
        manyItems += "<item/>";
    struct Case {
        const char* name;
        QByteArray document;
    };
    // The document type alone comes with a good item, so the declaration itself is what gets
    // refused, with or without entities.
    const Case cases[] = {
        {"nested entity declarations", feed("<item><title>&d;&d;&d;</title></item>", laughs)},
        {"an external entity", feed("<item><title>&x;</title></item>", external)},
        {"a document type alone", feed(fullItem, "<!DOCTYPE rss>")},
        {"an undeclared entity", feed("<item><title>&undeclared;</title></item>")},
        {"deep nesting in the channel", feed(deep)},
        {"deep nesting in an item", feed("<item>" + deep + "</item>")},
        {"deep nesting in an item's title", feed("<item><title>" + deep + "</title></item>")},
        {"a huge attribute", feed(hugeAttribute)},
        {"a huge text", feed("<item><title>" + QByteArray(70'000, 't') + "</title></item>")},
        {"too many items", feed(manyItems)},
        {"too large", feed("<!--" + QByteArray(1 << 20, '-') + "-->")},
        {"not RSS", "<feed><entry/></feed>"},
        {"not well-formed", feed("<item><title>2.1</item>")},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(AppcastFeed::parse(c.document), AppcastFeed::Error);
    }
}

} // namespace
} // namespace hn
