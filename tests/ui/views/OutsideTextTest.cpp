#include "ui/app/UiRuntime.h"
#include "ui/support/UiTestApp.h"

#include <QFontMetricsF>
#include <QHostAddress>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace hn {
namespace {

// A plain-HTTP server on a free loopback port that counts the connections it
// is asked for and closes each at once.
class CountingServer {
public:
    CountingServer() {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                socket->close();
                socket->deleteLater();
            }
        });
    }

    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1/%2")
            .arg(m_server.serverPort())
            .arg(QString::fromLatin1(path));
    }
    int connections() const { return m_connections; }

private:
    QTcpServer m_server;
    int m_connections = 0;
};

// Server names from the web API, the feed's version text and imported paths
// reach the shared views that show them: the server card, the favourite row
// and the hover hint. Markup in such a text is shown as it stands, and
// nothing it names is fetched; nor does any other request of a view leave the
// engine (the probe image).
TEST(OutsideTextTest, MarkupInOutsideTextIsShownLiterallyAndFetchesNothing) {
    test::uiTestApp();
    UiRuntime runtime;
    QQmlEngine engine;
    runtime.prepare(engine);
    CountingServer server;
    const QString outside = QStringLiteral("<img src='%1'>").arg(server.url("p.png"));

    QQmlComponent component(&engine);
    component.setData(
        QByteArrayLiteral(
            "import QtQuick\nimport QtQuick.Window\nimport Haulnet\n"
            "Window { id: host; width: 1600; height: 600; visible: true\n"
            "  required property string outside\n"
            "  required property string probe\n"
            "  Column { width: host.width\n"
            "    ServerCard { width: host.width; name: host.outside; stateText: host.outside;"
            " playersText: host.outside; queueText: host.outside }\n"
            "    FavoriteServerRow { width: host.width; name: host.outside;"
            " stateText: host.outside; playersText: host.outside; queueText: host.outside }\n"
            "    Item { id: spot; width: 10; height: 40 }\n"
            "    Image { objectName: \"probe\"; source: host.probe }\n"
            "  }\n"
            "  HoverHint { target: spot; text: host.outside; active: true }\n"
            "}\n"),
        UiRuntime::view(QStringLiteral("Host.qml")));
    ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
    std::unique_ptr<QObject> root(component.createWithInitialProperties(
        {{QStringLiteral("outside"), outside},
         {QStringLiteral("probe"), server.url("probe.png")}}));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    window->grabWindow();

    int shown = 0;
    for (QQuickItem* item : window->findChildren<QQuickItem*>()) {
        if (!item->inherits("QQuickText") || item->property("text").toString() != outside)
            continue;
        ++shown;
        SCOPED_TRACE(qmlContext(item)->baseUrl().fileName().toStdString());
        EXPECT_EQ(item->property("textFormat").toInt(), int(Qt::PlainText));
        // Laid out as its characters, not as a picture.
        const double literal =
            QFontMetricsF(item->property("font").value<QFont>()).horizontalAdvance(outside);
        EXPECT_NEAR(item->property("contentWidth").toDouble(), literal, literal * 0.1);
    }
    EXPECT_EQ(shown, 9); // four on the card, four on the row, the hint

    // The probe ends in an error without a connection; only a failure waits
    // out the bound.
    auto* probe = window->findChild<QObject*>(QStringLiteral("probe"));
    ASSERT_NE(probe, nullptr);
    const int loading = 2, failed = 3;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return probe->property("status").toInt() != loading; }, 60000));
    EXPECT_EQ(probe->property("status").toInt(), failed);
    window->grabWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(server.connections(), 0);
}

} // namespace
} // namespace hn
