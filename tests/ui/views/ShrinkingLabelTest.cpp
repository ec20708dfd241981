/*
 * Checks how a ShrinkingLabel fits one text into different widths: at full size, in a smaller
 * font, or cut. The fixture builds a new window for each width and draws it before anything is
 * read. The test first measures the text's natural width and derives its cases from that, so they
 * don't depend on the machine's font.
 */
#include "ui/app/UiRuntime.h"
#include "ui/support/UiTestApp.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>
#include <memory>

namespace hn {
namespace {

// A label of the given width in a window of its own: a label settles its size
// when the window polishes it before a frame.
class ShrinkingLabelTest : public ::testing::Test {
protected:
    void SetUp() override { runtime.prepare(engine); }

    struct Shown {
        // The window owns the label, so the pointer is good only while this struct lives; it stays
        // null when the window could not be made.
        std::unique_ptr<QQuickWindow> window;
        QQuickItem* label = nullptr;
    };

    Shown show(double width) {
        QQmlComponent component(&engine);
        component.setData(
            QByteArrayLiteral("import QtQuick\nimport QtQuick.Window\nimport Haulnet\n"
                              "Window { width: 400; height: 60; visible: true\n"
                              "  ShrinkingLabel { text: \"Euro Truck Simulator 2\";"
                              " font.pixelSize: 19; smallestPixelSize: 16 } }"),
            UiRuntime::view(QStringLiteral("Host.qml")));
        Shown shown;
        shown.window.reset(qobject_cast<QQuickWindow*>(component.create()));
        EXPECT_NE(shown.window, nullptr) << component.errorString().toStdString();
        if (!shown.window)
            return shown;
        shown.label = shown.window->contentItem()->childItems().constFirst();
        // Zero leaves the width unset, which lets the label take its natural one.
        if (width > 0)
            shown.label->setWidth(width);
        shown.window->grabWindow();
        return shown;
    }

    // Members are built in this order, so the application exists before the engine.
    QApplication& app = test::uiTestApp();
    UiRuntime runtime;
    QQmlEngine engine;
};

TEST_F(ShrinkingLabelTest, KeepsItsSizeWhereItFitsShrinksBeforeItCutsAndCutsBelowItsSmallest) {
    const Shown natural = show(0);
    ASSERT_NE(natural.label, nullptr);
    const double full = natural.label->implicitWidth();
    ASSERT_GT(full, 100);

    // Text width goes roughly with pixel size: 0.92 of 19 is about 17.5, above the smallest 16, so
    // shrinking is enough; half would need 9.5, so the text is cut too.
    const struct {
        const char* what;
        double width;
        bool shrunk;
        bool cut;
    } cases[] = {
        {"room to spare", full + 40, false, false},
        {"a little too narrow", full * 0.92, true, false},
        {"narrower than its smallest size", full * 0.5, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Shown shown = show(c.width);
        ASSERT_NE(shown.label, nullptr);
        const QQuickItem* item = shown.label;
        const bool cut = item->property("truncated").toBool();
        EXPECT_EQ(cut, c.cut);
        // A cut text is narrower in any font size, so its width would not tell whether it shrank.
        if (!c.cut) {
            EXPECT_LE(item->property("contentWidth").toDouble(), c.width);
            EXPECT_EQ(item->property("contentWidth").toDouble() < full - 1, c.shrunk);
        }
    }
}

} // namespace
} // namespace hn
