/*
 * Checks that a PageSlot for page 0 makes its item only when currentPage reaches 0, then hides it
 * instead of destroying it when currentPage moves on. Both cases share one prepared engine, but
 * each builds its own slot.
 */
#include "ui/app/UiRuntime.h"
#include "ui/support/UiTestApp.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <gtest/gtest.h>
#include <memory>

namespace hn {
namespace {

// A page, once made, lives on behind the others: its scroll position and
// state are still there when the user comes back.
TEST(PageSlotTest, APageIsMadeWhenFirstShownAndKeptWhenAnotherComesToTheFront) {
    QApplication& app = test::uiTestApp();
    (void)app;
    UiRuntime runtime;
    QQmlEngine engine;
    runtime.prepare(engine);

    const struct {
        const char* what;
        int firstPage;
    } cases[] = {
        {"the page in front from the start", 0},
        {"a page brought to the front later", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QQmlComponent component(&engine);
        component.setData(QByteArrayLiteral("import QtQuick\nimport Haulnet\n"
                                            "PageSlot { page: 0; sourceComponent: Item {} }"),
                          UiRuntime::view(QStringLiteral("Host.qml")));
        // The starting page goes in as an initial property, so it is set before creation completes
        // and no default value can decide whether the item is made.
        std::unique_ptr<QObject> slot(
            component.createWithInitialProperties({{QStringLiteral("currentPage"), c.firstPage}}));
        ASSERT_NE(slot, nullptr) << component.errorString().toStdString();
        auto item = [&] { return slot->property("item").value<QQuickItem*>(); };
        EXPECT_EQ(item() != nullptr, c.firstPage == 0) << "made only when shown";

        slot->setProperty("currentPage", 0);
        // In the first case the write above changes nothing; in the second it goes from 1 to 0,
        // and the item must exist at once, with no event loop turn.
        QQuickItem* made = item();
        ASSERT_NE(made, nullptr);
        slot->setProperty("currentPage", 2);
        // The same pointer is required, as a page destroyed and made again would have lost its
        // state.
        EXPECT_EQ(item(), made) << "kept behind another page";
        EXPECT_FALSE(slot->property("visible").toBool());
        slot->setProperty("currentPage", 0);
        EXPECT_EQ(item(), made);
    }
}

} // namespace
} // namespace hn
