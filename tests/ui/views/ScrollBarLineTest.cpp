#include "ui/app/UiRuntime.h"
#include "ui/support/UiTestApp.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace hn {
namespace {

// A 300 x 300 window over content four times its size each way, with the bar
// along one edge: the bar is 290 long and its thumb a quarter of that.
constexpr double kLength = 290;
constexpr double kSpan = kLength / 4;
constexpr double kRange = 1200 - 300;

class ScrollBarLineTest : public ::testing::Test {
protected:
    void SetUp() override { runtime.prepare(engine); }

    std::unique_ptr<QQuickWindow> show(bool vertical) {
        QQmlComponent component(&engine);
        component.setData(
            QStringLiteral("import QtQuick\nimport QtQuick.Window\nimport Haulnet\n"
                           "Window { width: 300; height: 300; visible: true\n"
                           "  Flickable { id: scroller; objectName: \"scroller\"; anchors.fill: parent\n"
                           "    contentWidth: 1200; contentHeight: 1200 }\n"
                           "  ScrollBarLine { objectName: \"bar\"; flickable: scroller; vertical: %1 } }")
                .arg(vertical ? QStringLiteral("true") : QStringLiteral("false"))
                .toUtf8(),
            UiRuntime::view(QStringLiteral("Host.qml")));
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
        EXPECT_NE(window, nullptr) << component.errorString().toStdString();
        if (window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
        return window;
    }

    QApplication& app = test::uiTestApp();
    UiRuntime runtime;
    QQmlEngine engine;
};

TEST_F(ScrollBarLineTest, ThumbFollowsTheContentAndTheDragAlongEitherEdge) {
    for (const bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        const std::unique_ptr<QQuickWindow> window = show(vertical);
        ASSERT_NE(window, nullptr);
        auto* bar = window->findChild<QQuickItem*>(QStringLiteral("bar"));
        auto* scroller = window->findChild<QQuickItem*>(QStringLiteral("scroller"));
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(scroller, nullptr);
        QQuickItem* thumb = bar->childItems().constFirst();
        const char* contentPosition = vertical ? "contentY" : "contentX";
        auto thumbAt = [&] { return vertical ? thumb->y() : thumb->x(); };
        // A point on the bar, `along` from its start.
        auto onBar = [&](double along) {
            const QPointF local = vertical ? QPointF(5, along) : QPointF(along, 5);
            return bar->mapToScene(local).toPoint();
        };
        auto settle = [&] { window->grabWindow(); };

        EXPECT_TRUE(bar->isVisible());
        EXPECT_NEAR(vertical ? thumb->height() : thumb->width(), kSpan, 0.5);
        EXPECT_NEAR(thumbAt(), 0, 0.5);

        // The content at its end puts the thumb at the bar's end.
        scroller->setProperty(contentPosition, kRange);
        settle();
        EXPECT_NEAR(thumbAt(), kLength - kSpan, 0.5);
        scroller->setProperty(contentPosition, 0);
        settle();

        // A thumb grabbed in its middle and dragged 50 moves 50 with the
        // pointer, and the content the same share of its range.
        QTest::mousePress(window.get(), Qt::LeftButton, {}, onBar(kSpan / 2));
        QTest::mouseMove(window.get(), onBar(kSpan / 2 + 50));
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, onBar(kSpan / 2 + 50));
        settle();
        EXPECT_NEAR(thumbAt(), 50, 1);
        EXPECT_NEAR(scroller->property(contentPosition).toDouble(),
                    50 * kRange / (kLength - kSpan), 1);

        // A click beside the thumb centres the thumb there.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, onBar(250));
        settle();
        EXPECT_NEAR(thumbAt(), 250 - kSpan / 2, 1);

        // Content that fits needs no bar.
        scroller->setProperty(vertical ? "contentHeight" : "contentWidth", 300);
        settle();
        EXPECT_FALSE(bar->isVisible());
    }
}

} // namespace
} // namespace hn
