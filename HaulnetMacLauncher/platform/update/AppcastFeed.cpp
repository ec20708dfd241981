/*
 * Turns the bytes of a feed into a list of installable releases. parse() walks the document with
 * one streaming reader and, at an item, hands that same reader to an ItemReader, which reads to
 * the item's end tag and gives back a release or nothing. Both pull tokens through next() and keep
 * their own depth count, so whoever consumes an end tag must also see that the count goes down. A
 * broken limit or malformed XML throws and ends the whole parse, while an unusable item is just
 * left out.
 */
#include "platform/update/AppcastFeed.h"

#include <QXmlStreamReader>
#include <optional>

namespace hn {
namespace {

// Elements and attributes are matched by this URI, so the feed may bind it to whatever prefix it
// likes. It is compared as text and must match to the letter.
const QString sparkleNamespace =
    QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

[[noreturn]] void refuse(const QString& why) {
    throw AppcastFeed::Error(
        QStringLiteral("The update feed was refused: %1. Ask the publisher to fix the feed.")
            .arg(why)
            .toStdString());
}

// Reads one <item> into what it offers; the reader stands on the item's start.
class ItemReader {
public:
    // `depth` counts the elements open at this point, the item included: 3 for rss, channel and
    // item, so the item's fields sit at 4. parse() also makes one with 0, just for its next() and
    // checkAttributes().
    ItemReader(QXmlStreamReader& xml, const AppcastFeed::Limits& limits, int depth)
        : m_xml(xml), m_limits(limits), m_baseDepth(depth) {}

    std::optional<UpdateItem> read() {
        UpdateItem item;
        QString enclosureVersion;
        QString enclosureShortVersion;
        QString length;
        QString system;
        bool delta = false;
        int depth = m_baseDepth;
        while (next()) {
            if (m_xml.isEndElement()) {
                // With a base of 3, a child's end tag brings 4 back to 3 and the loop goes on; the
                // item's own end tag gives 2 and stops it.
                if (--depth < m_baseDepth)
                    break;
                continue;
            }
            if (!m_xml.isStartElement())
                continue;
            if (++depth > m_limits.maximumDepth)
                refuse(
                    QStringLiteral("its elements nest deeper than %1").arg(m_limits.maximumDepth));
            checkAttributes();
            // Deeper elements are counted and checked but not read, so an enclosure nested in a
            // list of deltas cannot replace the item's own.
            if (depth != m_baseDepth + 1)
                continue;
            const QStringView name = m_xml.name();
            const bool sparkle = m_xml.namespaceUri() == sparkleNamespace;
            if (name == u"enclosure" && m_xml.namespaceUri().isEmpty()) {
                const QXmlStreamAttributes attributes = m_xml.attributes();
                item.downloadUrl =
                    QUrl(attributes.value(QLatin1String("url")).toString().trimmed());
                length = attributes.value(QLatin1String("length")).toString().trimmed();
                item.edSignature = attributes.value(sparkleNamespace, QLatin1String("edSignature"))
                                       .toString()
                                       .trimmed();
                enclosureVersion = attributes.value(sparkleNamespace, QLatin1String("version"))
                                       .toString()
                                       .trimmed();
                enclosureShortVersion =
                    attributes.value(sparkleNamespace, QLatin1String("shortVersionString"))
                        .toString()
                        .trimmed();
                if (attributes.hasAttribute(sparkleNamespace, QLatin1String("os")))
                    system = attributes.value(sparkleNamespace, QLatin1String("os")).toString();
                delta = attributes.hasAttribute(sparkleNamespace, QLatin1String("deltaFrom"));
                // The enclosure's end tag is still to come and lowers the depth at the top of the
                // loop.
                continue;
            }
            QString* field = nullptr;
            if (name == u"title" && m_xml.namespaceUri().isEmpty())
                field = &item.title;
            else if (sparkle && name == u"version")
                field = &item.version;
            else if (sparkle && name == u"shortVersionString")
                field = &item.displayVersion;
            else if (sparkle && name == u"channel")
                field = &item.channel;
            else if (sparkle && name == u"os")
                field = &system;
            if (field) {
                *field = text();
                // text() has already consumed the end tag, so the loop will not see it. Without
                // this step the item's end would bring the count to 3, not 2, and reading would
                // run on into the next item.
                --depth;
            } else if (sparkle && name == u"releaseNotesLink") {
                item.releaseNotesUrl = QUrl(text());
                --depth;
            }
        }
        // The item's own element wins; the enclosure's attribute fills in only when that is
        // missing or blank.
        if (item.version.isEmpty())
            item.version = enclosureVersion;
        if (item.displayVersion.isEmpty())
            item.displayVersion = enclosureShortVersion;
        // A missing or non-numeric length such as "12 MB" leaves lengthOk false, and the item is
        // dropped rather than the feed refused.
        bool lengthOk = false;
        item.length = length.toLongLong(&lengthOk);
        if (!lengthOk || item.length <= 0 || item.version.isEmpty() || item.edSignature.isEmpty() ||
            !item.downloadUrl.isValid() || item.downloadUrl.scheme() != u"https" ||
            item.downloadUrl.host().isEmpty())
            return std::nullopt;
        // The feed may also serve other systems' builds, and a delta only patches the one
        // build it names; neither is a whole bundle for this one.
        if (!forThisSystem(system) || delta)
            return std::nullopt;
        return item;
    }

    // No system named means the common tools' default, macOS, which this bundle stands for.
    static bool forThisSystem(const QString& system) {
        const QString trimmed = system.trimmed();
        return trimmed.isEmpty() || trimmed.compare(u"macos", Qt::CaseInsensitive) == 0;
    }

    // Advances one token, refusing what the feed may not carry.
    bool next() {
        // A document cut off in the middle arrives as Invalid and is refused, so false means a
        // properly finished document.
        m_xml.readNext();
        switch (m_xml.tokenType()) {
        case QXmlStreamReader::DTD:
            refuse(QStringLiteral("it declares a document type, and with it entities"));
        case QXmlStreamReader::EntityReference:
            refuse(QStringLiteral("it refers to the entity \"%1\"").arg(m_xml.name()));
        case QXmlStreamReader::Invalid:
            refuse(QStringLiteral("it is not well-formed XML (%1, line %2)")
                       .arg(m_xml.errorString())
                       .arg(m_xml.lineNumber()));
        case QXmlStreamReader::EndDocument:
            return false;
        default:
            return true;
        }
    }

    void checkAttributes() {
        for (const QXmlStreamAttribute& attribute : m_xml.attributes()) {
            if (attribute.value().size() > m_limits.maximumAttributeBytes)
                refuse(QStringLiteral("the attribute \"%1\" is longer than %2 characters")
                           .arg(attribute.qualifiedName())
                           .arg(m_limits.maximumAttributeBytes));
        }
    }

    // The text of a simple element; the reader ends on its end.
    QString text() {
        // Only characters directly inside the element are kept; those in a nested element are read
        // past. The size is checked after each token, so an overlong text is refused before more
        // of it is gathered.
        QString collected;
        int depth = 1;
        while (depth > 0 && next()) {
            if (m_xml.isStartElement()) {
                if (m_baseDepth + 1 + depth >= m_limits.maximumDepth)
                    refuse(QStringLiteral("its elements nest deeper than %1")
                               .arg(m_limits.maximumDepth));
                checkAttributes();
                ++depth;
            } else if (m_xml.isEndElement()) {
                --depth;
            } else if (m_xml.isCharacters() && depth == 1) {
                collected += m_xml.text();
            }
            if (collected.size() > m_limits.maximumTextBytes)
                refuse(QStringLiteral("a text is longer than %1 characters")
                           .arg(m_limits.maximumTextBytes));
        }
        return collected.trimmed();
    }

    bool atEnd() const { return m_xml.atEnd(); }

private:
    QXmlStreamReader& m_xml;
    const AppcastFeed::Limits& m_limits;
    int m_baseDepth;
};

} // namespace

std::vector<UpdateItem> AppcastFeed::parse(const QByteArray& document, const Limits& limits) {
    if (document.size() > limits.maximumBytes)
        refuse(QStringLiteral("it is larger than %1 bytes").arg(limits.maximumBytes));
    QXmlStreamReader xml(document);
    // Nothing here is ever expanded, but a reader bound keeps a slip from costing much.
    xml.setEntityExpansionLimit(0);
    ItemReader reader(xml, limits, 0);
    std::vector<UpdateItem> items;
    int depth = 0;
    int itemCount = 0;
    bool sawRss = false;
    while (reader.next()) {
        if (xml.isEndElement()) {
            --depth;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        if (++depth > limits.maximumDepth)
            refuse(QStringLiteral("its elements nest deeper than %1").arg(limits.maximumDepth));
        reader.checkAttributes();
        if (depth == 1) {
            if (xml.name() != u"rss")
                refuse(QStringLiteral("its root element is <%1>, not <rss>").arg(xml.name()));
            sawRss = true;
        }
        // The root is level 1, its child 2 and an item 3. The name at level 2 is not checked, and
        // an item at another level is passed over.
        if (depth == 3 && xml.name() == u"item" && xml.namespaceUri().isEmpty()) {
            // Items that read() drops count as well: with the default of 500, the 501st refuses
            // the feed even if none was usable.
            if (++itemCount > limits.maximumItems)
                refuse(QStringLiteral("it lists more than %1 items").arg(limits.maximumItems));
            if (auto item = ItemReader(xml, limits, depth).read())
                items.push_back(std::move(*item));
            // read() consumed the item's end tag, so this loop never gets to count it down.
            --depth;
        }
    }
    if (!sawRss)
        refuse(QStringLiteral("it holds no <rss> element"));
    return items;
}

} // namespace hn
