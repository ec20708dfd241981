// The release notes on the update page, as the user reads them: a link in them is clicked.
#include "kit/TemporaryDirectory.h"
#include "ui/support/MainWindowDriver.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/LauncherStyle.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <cmath>
#include <gtest/gtest.h>

namespace hn {
namespace {

// How far apart two colours are for the eye, as the web's contrast rule has
// it: 1 (alike) to 21 (black on white).
double contrast(const QColor& a, const QColor& b) {
    // Relative luminance, 0 for black to 1 for white: each sRGB channel is turned back into linear
    // light, then weighted, green counting most. The three weights add up to 1.
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    };
    const double one = luminance(a);
    const double other = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black on
    // white gives (1 + 0.05) / (0 + 0.05) = 21, and the 0.05 also keeps black from dividing by
    // zero.
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

using test::MainWindowDriver;

class ReleaseNotesWindowTest : public ::testing::Test {
protected:
    // The changelog is on disk and the bundle set before the window opens. A failed assertion here
    // keeps the test's body from running.
    void SetUp() override {
        test::uiTestApp();
        const QString folder =
            QString::fromStdString((bundle.path() / "Contents/Resources/changelogs").string());
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile notes(folder + QStringLiteral("/CHANGELOG.md"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        // Both links stand in one paragraph, the https one first. The tests rely on this order, on
        // the words of each link and on there being two.
        notes.write(
            "# Changelog\n\n## 2.1\n\n"
            "Read [the notes](https://example.org/notes) or [a file](file:///etc/hosts).\n");
        // Closing writes out what the file object still buffers, so the notes are complete before
        // the window opens.
        notes.close();
        driver.bundle = Bundle(QString::fromStdString(bundle.path().string()));
        ASSERT_TRUE(driver.open());
        driver.shell().setPage(LauncherPage::updates);
        driver.modelReports();
        driver.picture();
    }

    // The release notes' paragraph that reads `words`.
    QQuickItem* paragraph(const QString& words) const {
        // Matches on the plain text, without link markup; an item whose getText call fails is
        // passed over.
        const QList<QQuickItem*> found = driver.items([&](QQuickItem* item) {
            QString plain;
            return item->inherits("QQuickTextEdit") &&
                   QMetaObject::invokeMethod(item, "getText", Q_RETURN_ARG(QString, plain),
                                             Q_ARG(int, 0),
                                             Q_ARG(int, item->property("length").toInt())) &&
                   plain.contains(words);
        });
        // Null when several paragraphs match as well as when none does, so callers check it before
        // use.
        return found.size() == 1 ? found.front() : nullptr;
    }

    // Clicks the middle of `words` where the paragraph shows them.
    void clickWords(QQuickItem* edit, const QString& words) {
        QString plain;
        ASSERT_TRUE(QMetaObject::invokeMethod(edit, "getText", Q_RETURN_ARG(QString, plain),
                                              Q_ARG(int, 0),
                                              Q_ARG(int, edit->property("length").toInt())));
        // An index into the plain text, which positionToRectangle below counts in too. In "Read
        // the notes or a file." the words "the notes" start at 5 and are 9 long, so the click goes
        // to position 5 + 4 = 9, the "n".
        const qsizetype at = plain.indexOf(words);
        ASSERT_GE(at, 0) << plain.toStdString();
        driver.placeOf(edit); // scrolled into view first
        QRectF glyph;
        ASSERT_TRUE(QMetaObject::invokeMethod(edit, "positionToRectangle",
                                              Q_RETURN_ARG(QRectF, glyph),
                                              Q_ARG(int, int(at + words.size() / 2))));
        // The rectangle is in the paragraph's own coordinates and the click in the scene's.
        // Mapping comes after the scrolling, which would shift the place.
        driver.clickAt(edit->mapToScene(glyph.center()).toPoint());
    }

    // Declared before the driver and so destroyed after it: the folder outlives the window that
    // was opened on it.
    testkit::TemporaryDirectory bundle{"hn-notes-bundle"};
    MainWindowDriver driver;
};

TEST_F(ReleaseNotesWindowTest, AClickOnAnHttpsLinkOpensItInTheBrowserAndNoOtherLinkOpens) {
    QQuickItem* edit = paragraph(QStringLiteral("the notes"));
    ASSERT_NE(edit, nullptr) << "the notes are not shown";

    clickWords(edit, QStringLiteral("the notes"));
    EXPECT_EQ(driver.workspace().opened, QList<QUrl>{QUrl("https://example.org/notes")});

    clickWords(edit, QStringLiteral("a file"));
    // The list is not cleared between the clicks, so the one entry left is the first click's.
    EXPECT_EQ(driver.workspace().opened, QList<QUrl>{QUrl("https://example.org/notes")})
        << "a file link opens nothing";
}

// The links are drawn in the look's accent colour, readable on the card.
TEST_F(ReleaseNotesWindowTest, ALinkIsDrawnInTheAccentColourReadableOnTheCard) {
    QQuickItem* edit = paragraph(QStringLiteral("the notes"));
    ASSERT_NE(edit, nullptr);
    auto* document = edit->property("textDocument").value<QQuickTextDocument*>();
    ASSERT_NE(document, nullptr);
    int links = 0;
    for (QTextBlock block = document->textDocument()->begin(); block.isValid();
         block = block.next()) {
        // A fragment is a run of text in one format, so a link in a single format counts once.
        for (auto part = block.begin(); !part.atEnd(); ++part) {
            const QTextCharFormat format = part.fragment().charFormat();
            if (!format.isAnchor())
                continue;
            ++links;
            const QColor colour = format.foreground().color();
            EXPECT_EQ(colour, LauncherStyle::amber()) << part.fragment().text().toStdString();
            // 4.5 is the web guidelines' minimum contrast for text of normal size.
            EXPECT_GE(contrast(colour, LauncherStyle::surface()), 4.5);
        }
    }
    // Without this count the test would pass when the loop meets no link at all.
    EXPECT_EQ(links, 2);
}

// Tab reaches each link of the notes in turn, shown selected; Return opens
// the one reached as a click would; Tab after the last goes on.
TEST_F(ReleaseNotesWindowTest, TabReachesEachLinkAndReturnOpensIt) {
    QQuickItem* edit = paragraph(QStringLiteral("the notes"));
    ASSERT_NE(edit, nullptr);
    // The limit of 60 ends the loop when the focus never arrives; the assertion after it then
    // fails.
    for (int press = 0; press < 60 && driver.window().activeFocusItem() != edit; ++press)
        driver.press(Qt::Key_Tab);
    ASSERT_EQ(driver.window().activeFocusItem(), edit) << "Tab never reached the notes' links";
    EXPECT_EQ(edit->property("selectedText").toString(), QStringLiteral("the notes"));
    driver.press(Qt::Key_Return);
    EXPECT_EQ(driver.workspace().opened, QList<QUrl>{QUrl("https://example.org/notes")});

    driver.press(Qt::Key_Tab);
    // Both links belong to the same item, so the focus stays and only the selection moves.
    ASSERT_EQ(driver.window().activeFocusItem(), edit);
    EXPECT_EQ(edit->property("selectedText").toString(), QStringLiteral("a file"));
    driver.press(Qt::Key_Return);
    EXPECT_EQ(driver.workspace().opened, QList<QUrl>{QUrl("https://example.org/notes")})
        << "a file link opens nothing";

    driver.press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(edit->property("selectedText").toString(), QStringLiteral("the notes"));
    // The first Tab goes from "the notes" to "a file" again, the second leaves the paragraph.
    driver.press(Qt::Key_Tab);
    driver.press(Qt::Key_Tab);
    EXPECT_NE(driver.window().activeFocusItem(), edit) << "Tab stayed in the notes";
    EXPECT_TRUE(edit->property("selectedText").toString().isEmpty());
}

} // namespace
} // namespace hn
