/*
 * Drives the real updater window, built with the launcher's texts and look, through its show calls
 * and checks what it displays and what it answers. A question carries a callback, and the tests
 * record the calls in a vector or a counter, so the number of answers is checked along with their
 * value. Buttons are found by object name and labels by type, which ties the tests to the child
 * widgets but not to their layout. Tests that compare translated words first install the built
 * bundle as the default one and clear it at their end, because that setting outlasts a single
 * test.
 */
#include "platform/gui/UpdaterWindow.h"

#include "engine/l10n/L10n.h"
#include "kit/BuildPaths.h"
#include "ui/app/LauncherUpdater.h"
#include "ui/support/UiTestApp.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace hn {
namespace {

// Searches all descendants, and gives null when no push button has that object name. The callers
// use the result unchecked, so the names here must match those the window sets.
QPushButton* button(UpdaterWindow& window, const char* name) {
    return window.findChild<QPushButton*>(QLatin1String(name));
}

// Each question of the window is answered once: by its first button, its second, or by
// closing the window, which answers as the second does.
TEST(UpdaterWindow, AnswersEachQuestionOnceByButtonOrByClosing) {
    // Qt allows a widget only once an application object exists, so this comes before the first
    // window.
    test::uiTestApp();
    UpdateItem item;
    item.version = QStringLiteral("210");
    item.displayVersion = QStringLiteral("2.1.0");
    enum class Act { primary, secondary, close };
    // One question and one way to answer it. The expected replies are the whole list of callback
    // calls, not just the last one.
    struct Case {
        const char* name;
        std::function<void(UpdaterWindow&, UpdateUserDriver::Reply)> ask;
        Act act;
        std::vector<bool> replies;
    };
    // A download has only a cancel callback without an argument. The last case wraps it so that a
    // cancel is recorded as false, in the same list as the yes or no answers.
    const Case cases[] = {
        {"install the found update",
         [&](UpdaterWindow& w, auto reply) { w.showUpdateFound(item, reply); },
         Act::primary,
         {true}},
        {"later for the found update",
         [&](UpdaterWindow& w, auto reply) { w.showUpdateFound(item, reply); },
         Act::secondary,
         {false}},
        {"closing the found update",
         [&](UpdaterWindow& w, auto reply) { w.showUpdateFound(item, reply); },
         Act::close,
         {false}},
        {"install the ready update",
         [&](UpdaterWindow& w, auto reply) { w.showReadyToInstall(item, reply); },
         Act::primary,
         {true}},
        {"closing the download cancels it",
         [](UpdaterWindow& w, auto reply) { w.showDownloadStarted([reply] { reply(false); }); },
         Act::close,
         {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so no answered question or hidden state carries over to the
        // next.
        UpdaterWindow window(LauncherUpdater::text(), LauncherUpdater::look());
        std::vector<bool> replies;
        c.ask(window, [&](bool proceed) { replies.push_back(proceed); });
        // The test never calls show() itself: asking the question has to bring the window up.
        EXPECT_TRUE(window.isVisible());
        for (int i = 0; i < 2; ++i) { // a second press or close finds the question answered
            // click() works on a hidden button as long as it is enabled, so the second press still
            // reaches the window if the first one hid it.
            if (c.act == Act::close)
                window.close();
            else
                button(window, c.act == Act::primary ? "primary" : "secondary")->click();
        }
        // Compares value and count together: a window that answered both presses of the first case
        // would give {true, true} and not {true}.
        EXPECT_EQ(replies, c.replies);
    }
}

TEST(UpdaterWindow, ADismissedQuestionIsNeverAnswered) {
    test::uiTestApp();
    UpdaterWindow window(LauncherUpdater::text(), LauncherUpdater::look());
    int replies = 0;
    window.showDownloadStarted([&] { ++replies; });
    window.dismiss();
    EXPECT_FALSE(window.isVisible());
    // Closing during a download normally cancels it, as the last case of the test above shows.
    // Here it must not, because dismiss() has already dropped the callback.
    window.close();
    EXPECT_EQ(replies, 0);
}

TEST(UpdaterWindow, ShowsTheFoundVersionInTheLaunchersTexts) {
    test::uiTestApp();
    L10n::setDefaultBundle(Bundle(QString::fromStdString(hn::testkit::BuildPaths::bundleDir())));
    UpdaterWindow window(LauncherUpdater::text(), LauncherUpdater::look());
    UpdateItem item;
    item.version = QStringLiteral("210");
    item.displayVersion = QStringLiteral("2.1.0");
    window.showUpdateFound(item, [](bool) {});
    QStringList texts;
    // Takes in hidden labels too, so a text left untranslated in another state of the window is
    // also found.
    for (QLabel* label : window.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.join(u'\n').contains(QStringLiteral("2.1.0")));
    // A text missing from the tables shows as its key, so the key prefix must appear nowhere.
    EXPECT_FALSE(texts.join(u'\n').contains(QStringLiteral("updater.")));
    L10n::setDefaultBundle(std::nullopt);
}

// The version text comes from the feed; markup in it is shown as it is, never read.
TEST(UpdaterWindow, ShowsMarkupInTheFeedsVersionAsPlainText) {
    test::uiTestApp();
    L10n::setDefaultBundle(Bundle(QString::fromStdString(hn::testkit::BuildPaths::bundleDir())));
    UpdateItem item;
    item.version = QStringLiteral("210");
    // Holds a style tag and an image, both of which a label in rich text mode would render.
    item.displayVersion = QStringLiteral("<b>2.1</b><img src='http://127.0.0.1:9/p.png'>");
    const struct {
        const char* name;
        std::function<void(UpdaterWindow&)> show;
    } cases[] = {
        {"update found", [&](UpdaterWindow& w) { w.showUpdateFound(item, [](bool) {}); }},
        {"ready to install", [&](UpdaterWindow& w) { w.showReadyToInstall(item, [](bool) {}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdaterWindow window(LauncherUpdater::text(), LauncherUpdater::look());
        c.show(window);
        int shown = 0;
        for (QLabel* label : window.findChildren<QLabel*>()) {
            // A QLabel starts in automatic mode, which switches to rich text when the string looks
            // like markup. Each label therefore has to be set to plain text explicitly, whatever
            // it shows at the moment.
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
            // text() returns the string as it was set, tags included, so this finds the label that
            // carries the version unaltered.
            shown += label->text().contains(item.displayVersion) ? 1 : 0;
        }
        EXPECT_EQ(shown, 1);
    }
    L10n::setDefaultBundle(std::nullopt);
}

// isVisibleTo() tells whether a label would show if the window did, so labels hidden for the
// current state are left out even when the window itself is not on screen.
QString shownTexts(const UpdaterWindow& window) {
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisibleTo(&window))
            texts << label->text();
    return texts.join(u'\n');
}

// A check that could not be made says so and why; the words of a failed install ("could not be
// installed", "unchanged") belong to an update that was found.
TEST(UpdaterWindow, AFailedCheckSaysItCouldNotCheckAndWhy) {
    test::uiTestApp();
    L10n::setDefaultBundle(Bundle(QString::fromStdString(hn::testkit::BuildPaths::bundleDir())));
    const struct {
        UpdateUserDriver::CheckFailure why;
        const char* reason;
    } cases[] = {
        {UpdateUserDriver::CheckFailure::unreachable, "could not be reached"},
        {UpdateUserDriver::CheckFailure::unreadable, "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        UpdaterWindow window(LauncherUpdater::text(), LauncherUpdater::look());
        // The message given here contains "feed", which lets the last check of the loop prove that
        // it is not passed on to the user.
        window.showCheckFailure(c.why, {QStringLiteral("Haulnet.Updater"), 1,
                                        QStringLiteral("The update feed could not be read.")});
        const QString texts = shownTexts(window);
        EXPECT_TRUE(texts.contains(QStringLiteral("Could not check for updates")))
            << texts.toStdString();
        EXPECT_TRUE(texts.contains(QLatin1String(c.reason))) << texts.toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("installed"))) << texts.toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("unchanged"))) << texts.toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("feed"))) << "the log's words stay in the log";
    }
    UpdaterWindow window(LauncherUpdater::text(), LauncherUpdater::look());
    // The counterpart to the loop: an install failure does use the word "installed", so its
    // absence above is a real difference between the two states.
    window.showFailure({});
    EXPECT_TRUE(shownTexts(window).contains(QStringLiteral("could not be installed")));
    L10n::setDefaultBundle(std::nullopt);
}

TEST(UpdaterWindow, OpensCentredOnTheLaunchersWindow) {
    test::uiTestApp();
    QWindow launcher;
    launcher.setGeometry(QRect(120, 90, 560, 480));
    // The launcher has to be on screen before the updater window opens, as it is the window to
    // centre on.
    launcher.show();
    UpdaterWindow window(LauncherUpdater::text(), LauncherUpdater::look());
    window.showUpToDate();
    const QPoint offset = window.frameGeometry().center() - launcher.frameGeometry().center();
    // The length is |dx| + |dy|. Centres are whole pixels, so the limit of 2 leaves one pixel of
    // rounding in each direction.
    EXPECT_LE(offset.manhattanLength(), 2)
        << window.frameGeometry().x() << "," << window.frameGeometry().y();
}

TEST(UpdaterWindow, EscapeClosesTheWindowAsItsCloseButtonDoes) {
    test::uiTestApp();
    UpdateItem item;
    item.version = QStringLiteral("210");
    {
        // This state asks nothing, so only the hiding is checked. The block destroys the window
        // before the next one is made.
        UpdaterWindow window(LauncherUpdater::text(), LauncherUpdater::look());
        window.showUpToDate();
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    }
    UpdaterWindow window(LauncherUpdater::text(), LauncherUpdater::look());
    std::vector<bool> replies;
    window.showUpdateFound(item, [&](bool proceed) { replies.push_back(proceed); });
    button(window, "primary")->setFocus();
    // Sends the key to the focused button and not to the window, since that is where a real key
    // press arrives. Escape has to work from there as well.
    QTest::keyClick(button(window, "primary"), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(replies, std::vector<bool>{false}) << "Escape answers \"later\"";
}

} // namespace
} // namespace hn
