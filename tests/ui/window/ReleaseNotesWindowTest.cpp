// The release notes on the update page, as the user reads them: a link in them is clicked.
#include "kit/TemporaryDirectory.h"
#include "ui/support/MainWindowDriver.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/ContentViewModel.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <gtest/gtest.h>

namespace hn {
namespace {

using test::MainWindowDriver;

class ReleaseNotesWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::uiTestApp();
        const QString folder =
            QString::fromStdString((bundle.path() / "Contents/Resources/changelogs").string());
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile notes(folder + QStringLiteral("/CHANGELOG.md"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write(
            "# Changelog\n\n## 2.1\n\n"
            "Read [the notes](https://example.org/notes) or [a file](file:///etc/hosts).\n");
        notes.close();
        driver.bundle = Bundle(QString::fromStdString(bundle.path().string()));
        ASSERT_TRUE(driver.open());
        driver.shell().setPage(LauncherPage::updates);
        driver.modelReports();
        driver.picture();
    }

    // The release notes' paragraph that reads `words`.
    QQuickItem* paragraph(const QString& words) const {
        const QList<QQuickItem*> found = driver.items([&](QQuickItem* item) {
            QString plain;
            return item->inherits("QQuickTextEdit") &&
                   QMetaObject::invokeMethod(item, "getText", Q_RETURN_ARG(QString, plain),
                                             Q_ARG(int, 0),
                                             Q_ARG(int, item->property("length").toInt())) &&
                   plain.contains(words);
        });
        return found.size() == 1 ? found.front() : nullptr;
    }

    // Clicks the middle of `words` where the paragraph shows them.
    void clickWords(QQuickItem* edit, const QString& words) {
        QString plain;
        ASSERT_TRUE(QMetaObject::invokeMethod(edit, "getText", Q_RETURN_ARG(QString, plain),
                                              Q_ARG(int, 0),
                                              Q_ARG(int, edit->property("length").toInt())));
        const qsizetype at = plain.indexOf(words);
        ASSERT_GE(at, 0) << plain.toStdString();
        driver.placeOf(edit); // scrolled into view first
        QRectF glyph;
        ASSERT_TRUE(QMetaObject::invokeMethod(edit, "positionToRectangle",
                                              Q_RETURN_ARG(QRectF, glyph),
                                              Q_ARG(int, int(at + words.size() / 2))));
        driver.clickAt(edit->mapToScene(glyph.center()).toPoint());
    }

    testkit::TemporaryDirectory bundle{"hn-notes-bundle"};
    MainWindowDriver driver;
};

TEST_F(ReleaseNotesWindowTest, AClickOnAnHttpsLinkOpensItInTheBrowserAndNoOtherLinkOpens) {
    QQuickItem* edit = paragraph(QStringLiteral("the notes"));
    ASSERT_NE(edit, nullptr) << "the notes are not shown";

    clickWords(edit, QStringLiteral("the notes"));
    EXPECT_EQ(driver.workspace().opened, QList<QUrl>{QUrl("https://example.org/notes")});

    clickWords(edit, QStringLiteral("a file"));
    EXPECT_EQ(driver.workspace().opened, QList<QUrl>{QUrl("https://example.org/notes")})
        << "a file link opens nothing";
}

} // namespace
} // namespace hn
