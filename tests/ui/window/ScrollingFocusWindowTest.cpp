// The scrolling pages of the real window walked with Tab and Shift+Tab, and
// opened from the games page to show something: what takes the focus, and
// what the page was opened for, is in view.
#include "ui/support/MainWindowDriver.h"
#include "ui/support/UiTestApp.h"

#include <QPointer>
#include <gtest/gtest.h>
#include <ostream>

namespace hn {
namespace {

using test::MainWindowDriver;
using test::driver_detail::scrollingParent;

class ScrollingFocusWindowTest : public ::testing::Test {
protected:
    void SetUp() override { test::uiTestApp(); }

    void open() { ASSERT_TRUE(driver.open()); }
    QQuickItem* named(const char* name) { return driver.named(QString::fromLatin1(name)); }
    // Where `item` lies in the view that scrolls it, as the user sees it now
    // (no scrolling to it first).
    static QRectF inItsView(QQuickItem* item) {
        QQuickItem* view = scrollingParent(item);
        return view ? item->mapRectToItem(view, item->boundingRect()) : QRectF();
    }
    static bool inView(QQuickItem* item) {
        QQuickItem* view = scrollingParent(item);
        const QRectF place = inItsView(item);
        return view && place.top() >= 0 && place.bottom() <= view->height();
    }
    static QQuickItem* ringOf(QQuickItem* control) {
        for (QQuickItem* child : control->childItems()) {
            if (child->objectName() == QLatin1String("focusRing"))
                return child;
        }
        return nullptr;
    }
    // Presses `key` until the focus comes round; every control it puts the
    // focus on in a scrolling view must be in view, with its ring shown.
    // Returns how many of those there were.
    int walk(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QList<QQuickItem*> visited;
        int scrolled = 0;
        for (int press = 1; press <= 120; ++press) {
            driver.press(key, modifiers);
            QQuickItem* focused = driver.window().activeFocusItem();
            if (!focused || (!visited.isEmpty() && focused == visited.constFirst()))
                return scrolled;
            visited << focused;
            if (!scrollingParent(focused))
                continue;
            ++scrolled;
            const QRectF place = inItsView(focused);
            EXPECT_TRUE(inView(focused))
                << "press " << press << ": the focus is on a " << focused->metaObject()->className()
                << " named '" << focused->objectName().toStdString() << "' at " << place.top()
                << ".." << place.bottom() << ", outside its view of "
                << scrollingParent(focused)->height();
            if (QQuickItem* ring = ringOf(focused)) {
                EXPECT_TRUE(ring->isVisible()) << "press " << press << ": no focus ring";
            }
        }
        ADD_FAILURE() << "the focus never came round";
        return scrolled;
    }

    MainWindowDriver driver;
};

struct PageCase {
    const char* name;
    LauncherPage page;
};

void PrintTo(const PageCase& each, std::ostream* out) {
    *out << each.name;
}

class TabOnAScrollingPage : public ScrollingFocusWindowTest,
                            public ::testing::WithParamInterface<PageCase> {};

TEST_P(TabOnAScrollingPage, KeepsTheFocusedControlInView) {
    open();
    // Servers, three of them favourites, give the games and servers pages
    // controls far down.
    ScriptedServerList::State listed;
    for (qint64 id = 1; id <= 10; ++id) {
        listed.servers << TruckServer(id, QStringLiteral("ETS2"),
                                      QStringLiteral("Server %1").arg(id), true, 120, 0, 3000,
                                      std::nullopt);
    }
    listed.favorites = {1, 2, 3};
    listed.updated = QDateTime::currentDateTime();
    listed.stale = false;
    driver.servers.apply(listed);
    driver.showPage(GetParam().page);
    EXPECT_GT(walk(Qt::Key_Tab, Qt::NoModifier), 0) << "Tab reached no control of the page";
    EXPECT_GT(walk(Qt::Key_Backtab, Qt::ShiftModifier), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryScrollingPage, TabOnAScrollingPage,
                         ::testing::Values(PageCase{"Games", LauncherPage::games},
                                           PageCase{"Settings", LauncherPage::settings},
                                           PageCase{"Servers", LauncherPage::servers},
                                           PageCase{"Updates", LauncherPage::updates}),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                             return std::string(info.param.name);
                         });

// Shift+Tab back from outside the page to its last control, after the wheel
// rolled the page away from it: the control takes the focus again, by keys,
// and is shown.
TEST_F(ScrollingFocusWindowTest, ShiftTabBackToAControlRolledOutOfViewShowsIt) {
    open();
    driver.showPage(LauncherPage::settings);
    QQuickItem* last = nullptr;
    for (int press = 0; press < 120; ++press) {
        driver.press(Qt::Key_Tab);
        QQuickItem* focused = driver.window().activeFocusItem();
        if (last && focused && !scrollingParent(focused))
            break;
        last = focused && scrollingParent(focused) ? focused : last;
    }
    ASSERT_NE(last, nullptr);
    ASSERT_NE(driver.window().activeFocusItem(), last) << "Tab never left the page";
    QQuickItem* page = scrollingParent(last);
    const QPoint middle = page->mapRectToScene(page->boundingRect()).center().toPoint();
    for (int roll = 0; roll < 20 && inItsView(last).top() < page->height(); ++roll)
        driver.wheel(middle, -1);
    ASSERT_GE(inItsView(last).top(), page->height()) << "the wheel did not roll the page";

    driver.press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(driver.window().activeFocusItem(), last);
    EXPECT_TRUE(inView(last)) << "the control lies at " << inItsView(last).top() << ".."
                              << inItsView(last).bottom();
}

// Sent from the games page, the settings page shows why, wherever it was
// scrolled to before: the launch button of a game that is not ready shows
// the card that explains the issue, a readiness badge the readiness list.
TEST_F(ScrollingFocusWindowTest, TheSettingsPageOpenedToShowSomethingShowsIt) {
    ScriptedShellModel::State notReady = driver.model.state;
    notReady.ready = false;
    driver.model.state = notReady;
    open();

    // A badge, with the settings page not made yet.
    const auto clickBadge = [&] {
        const QList<QQuickItem*> badges = driver.items([](QQuickItem* item) {
            return item->objectName() == QLatin1String("readinessBadge") &&
                   test::driver_detail::shown(item);
        });
        ASSERT_EQ(badges.size(), 4);
        driver.click(badges[1]);
        ASSERT_EQ(driver.shell().page(), LauncherPage::settings);
        driver.picture();
    };
    clickBadge();
    if (HasFatalFailure())
        return;
    QQuickItem* checks = named("checksPanel");
    ASSERT_NE(checks, nullptr);
    EXPECT_TRUE(inView(checks)) << "on a page just made, the readiness list lies at "
                                << inItsView(checks).top() << ".." << inItsView(checks).bottom();

    // Scrolled down to its end, then back to the games page.
    driver.showPage(LauncherPage::settings);
    driver.placeOf(named("openDataFolder"));
    driver.showPage(LauncherPage::games);
    QQuickItem* launch = named("launchButton");
    ASSERT_NE(launch, nullptr);
    driver.click(launch);
    ASSERT_EQ(driver.shell().page(), LauncherPage::settings);
    driver.picture();
    QQuickItem* card = named("settingsAssistanceCard");
    ASSERT_NE(card, nullptr) << "no card explains the issue";
    EXPECT_TRUE(inView(card)) << "the card lies at " << inItsView(card).top() << ".."
                              << inItsView(card).bottom();

    // Scrolled up to its start, then a badge.
    driver.placeOf(named("setupButton"));
    driver.showPage(LauncherPage::games);
    clickBadge();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(inView(checks)) << "the readiness list lies at " << inItsView(checks).top() << ".."
                                << inItsView(checks).bottom();
}

} // namespace
} // namespace hn
