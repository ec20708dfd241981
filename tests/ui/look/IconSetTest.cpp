/*
 * Checks that the symbols named by the views have icons and that the drawings come out in the
 * asked size and tint. Names are gathered by scanning the QML text and the launcher pages, then
 * looked up in IconSet. Pictures come from IconImageProvider, either through its static render()
 * or through requestImage(), whose id is a symbol name, a slash and a colour. The tests that draw
 * call test::uiTestApp() first.
 */
#include "ui/viewmodels/IconSet.h"

#include "ui/app/IconImageProvider.h"
#include "ui/support/UiTestApp.h"
#include "ui/support/ViewSources.h"
#include "ui/viewmodels/LauncherPage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace hn {
namespace {

// A source that cannot be opened is left out without a failure here; the size check on the
// collected names is what notices a scan that found nothing.
QStringList qmlSources() {
    QStringList texts;
    for (const QFileInfo& source : test::viewSources()) {
        QFile file(source.filePath());
        if (file.open(QIODevice::ReadOnly))
            texts << QString::fromUtf8(file.readAll());
    }
    return texts;
}

// Every symbol name a view or a view model uses: `symbol: "name"` in QML
// and the pages' icons.
QSet<QString> usedSymbols() {
    QSet<QString> names;
    // The backslash before the last quote is for C++: a bare `)"` would end the raw string there.
    // The regular expression still reads it as a plain quote.
    static const QRegularExpression pattern(QStringLiteral(R"(\bsymbol\s*:\s*"([^"]+)\")"));
    for (const QString& text : qmlSources()) {
        for (const QRegularExpressionMatch& match : pattern.globalMatch(text))
            names.insert(match.captured(1));
    }
    for (const LauncherPageInfo& page : LauncherPages::all())
        names.insert(QString::fromLatin1(page.icon));
    names.insert(QStringLiteral("truck.box.fill")); // the tray icon
    return names;
}

TEST(IconSetTest, EveryUsedSymbolHasAnIcon) {
    const QSet<QString> used = usedSymbols();
    // Page icons and the tray symbol are in the set even without any QML text, so this floor must
    // lie above their number to notice missing sources.
    ASSERT_GT(used.size(), 10) << "the QML sources were not found";
    for (const QString& name : used)
        EXPECT_TRUE(IconSet::contains(name)) << "no icon for \"" << name.toStdString() << '"';
}

TEST(IconSetTest, EveryIconIsADrawingThatTakesTheTint) {
    test::uiTestApp();
    for (const QString& name : IconSet::names()) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(QFile::exists(IconSet::resourcePath(name)));
        const QImage image = IconImageProvider::render(name, Qt::red, QSize(24, 24));
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Faint edge pixels count neither towards the shape nor towards the colour check.
                if (pixel.alpha() > 128) {
                    ++opaque;
                    EXPECT_EQ(pixel.red(), 255);
                    EXPECT_EQ(pixel.green(), 0);
                }
            }
        }
        // A broken file renders as nothing; a filled square means a lost shape.
        EXPECT_GT(opaque, 15);
        // Of 576 pixels, 16 to 517 may be opaque, as 5184 / 10 gives 518 in integers.
        EXPECT_LT(opaque, 24 * 24 * 9 / 10);
    }
}

// The provider reads each drawing once; every request still gets its own size and tint, the
// same as a drawing read for it alone.
TEST(IconSetTest, EachRequestOfASymbolHasItsOwnSizeAndTint) {
    test::uiTestApp();
    IconImageProvider provider;
    const struct {
        QString id;
        QSize size;
        QColor colour;
    } cases[] = {
        {QStringLiteral("star.fill/ffff0000"), QSize(24, 24), Qt::red},
        {QStringLiteral("star.fill/ff00ff00"), QSize(16, 16), Qt::green},
        {QStringLiteral("network/ff0000ff"), QSize(15, 15), Qt::blue},
        {QStringLiteral("star.fill/ffff0000"), QSize(40, 40), Qt::red},
    };
    // The last case repeats the first id at 40 instead of 24 pixels, so a picture kept by id alone
    // would fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        QSize size;
        const QImage image = provider.requestImage(c.id, &size, c.size);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(image.size(), c.size);
        const QString name = c.id.left(c.id.lastIndexOf(QLatin1Char('/')));
        EXPECT_EQ(image, IconImageProvider::render(name, c.colour, c.size));
    }
}

TEST(IconSetTest, UnknownNameGivesAnEmptyImageNotACrash) {
    test::uiTestApp();
    IconImageProvider provider;
    QSize size;
    // In turn: a name without an icon, an id without a slash, and a colour that is not
    // hexadecimal.
    for (const QString& id : {QStringLiteral("no.such.symbol/ffffffff"), QStringLiteral("star"),
                              QStringLiteral("star/zz")}) {
        const QImage image = provider.requestImage(id, &size, QSize(16, 16));
        EXPECT_EQ(size, QSize(16, 16));
        EXPECT_EQ(image.pixelColor(8, 8).alpha(), 0) << id.toStdString();
    }
}

} // namespace
} // namespace hn
