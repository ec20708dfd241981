#include "support/QtEventLoop.h"
#include "ui/app/UiRuntime.h"
#include "ui/support/UiTestApp.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace hn {
namespace {

// The card's picture: the image item that shows `artwork`, once it asks for it.
QQuickItem* pictureShowing(QQuickItem* item, const QUrl& artwork) {
    if (item->inherits("QQuickImage") && item->property("source").toUrl() == artwork)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = pictureShowing(child, artwork))
            return found;
    return nullptr;
}

// The game's picture is decoded only once the window has drawn its first frame, so
// the start's first frame neither waits for it nor shares its cores with it; the
// picture then comes in the frames that follow.
TEST(GameSelectionCardTest, ThePictureLoadsOnceTheWindowHasDrawnItsFirstFrame) {
    test::uiTestApp();
    UiRuntime runtime;
    QQmlEngine engine;
    runtime.prepare(engine);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage drawing(76, 36, QImage::Format_ARGB32);
    drawing.fill(Qt::darkCyan);
    const QString path = folder.filePath(QStringLiteral("ETS2.png"));
    ASSERT_TRUE(drawing.save(path));
    const QUrl artwork = QUrl::fromLocalFile(path);

    QQmlComponent component(&engine);
    component.setData(QByteArrayLiteral("import QtQuick\nimport Haulnet\n"
                                        "Window { width: 440; height: 360\n"
                                        "    readonly property Item card: card\n"
                                        "    GameSelectionCard { id: card; anchors.fill: parent;"
                                        " name: \"Euro Truck Simulator 2\" }\n"
                                        "}"),
                      UiRuntime::view(QStringLiteral("Host.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    auto* card = window->property("card").value<QQuickItem*>();
    ASSERT_NE(card, nullptr);
    card->setProperty("artwork", artwork);
    QCoreApplication::processEvents();
    EXPECT_EQ(pictureShowing(card, artwork), nullptr) << "asked for before any frame";

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    constexpr int ready = 1; // QQuickImageBase::Ready
    EXPECT_TRUE(test::spinUntil([&] {
        QQuickItem* picture = pictureShowing(card, artwork);
        return picture && picture->property("status").toInt() == ready;
    })) << "the picture never came after the first frame";
}

} // namespace
} // namespace hn
