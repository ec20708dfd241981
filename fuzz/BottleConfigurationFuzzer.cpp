// The cxbottle.conf rewrite, with its properties: every line it does not own
// stays, in order, and running it on its own output changes nothing.
#include "QtFuzzInput.h"

#include "engine/graphics/CompatibilityProfile.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

namespace Profile = hn::CompatibilityProfile;

// The lines as the file's line ends make them: CR LF when every LF follows a
// CR, else LF (a CR elsewhere, in a value say, belongs to its line, and a
// rewritten setting line is rewritten whole).
QStringList lines(const QString& text) {
    static const QRegularExpression loneLineFeed(QStringLiteral("(^|[^\r])\n"));
    const bool crlf = text.contains(u"\r\n") && !loneLineFeed.match(text).hasMatch();
    return text.split(crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
}

// A line the rewrite may change: a setting of one of the profile's keys.
bool ownedLine(const QString& line) {
    static const QRegularExpression setting(
        QString::fromLatin1(R"re(^[ \t\r]*"(CX_GRAPHICS_BACKEND|WINEMSYNC)"[ \t\r]*=)re"));
    return setting.match(line).hasMatch();
}

bool keepsInOrder(const QStringList& before, const QStringList& after) {
    qsizetype at = 0;
    for (const QString& line : before) {
        if (ownedLine(line))
            continue;
        while (at < after.size() && after[at] != line)
            ++at;
        if (at == after.size())
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(hn::fuzz::bytes(data, size));
    Profile::ConfigurationUpdate first;
    try {
        first = Profile::updatingBottleConfiguration(text);
    } catch (const Profile::ConfigurationError&) {
        return 0;
    }
    hn::fuzz::require(first.changed == (first.text != text), "changed tells the truth");
    hn::fuzz::require(keepsInOrder(lines(text), lines(first.text)),
                      "every line the rewrite does not own stays, in order");
    Profile::ConfigurationUpdate second;
    try {
        second = Profile::updatingBottleConfiguration(first.text);
    } catch (const Profile::ConfigurationError&) {
        hn::fuzz::fail("the rewrite refuses its own output");
    }
    hn::fuzz::require(!second.changed && second.text == first.text,
                      "a second rewrite changes nothing");
    return 0;
}
