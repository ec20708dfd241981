import QtQuick
import QtQuick.Layouts
import Haulnet

// One server on the servers page: its state dot, name, star and state, the
// players against the places and the queue, and how full it is.
Panel {
    id: card
    property string name
    property string stateText
    property color dotColor: LauncherStyle.muted
    property string playersText
    property string queueText
    property real occupancy: 0
    property bool favorite: false
    property string starSymbol: "star"
    property string starHint
    signal starClicked

    spacing: 10

    RowLayout {
        width: parent.width
        spacing: 10
        Rectangle {
            Layout.preferredWidth: 8
            Layout.preferredHeight: 8
            radius: 4
            color: card.dotColor
        }
        Label {
            heading: true
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: card.name
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: LauncherStyle.text
            elide: Text.ElideRight
        }
        FavoriteButton {
            objectName: "serverStar"
            favorite: card.favorite
            symbol: card.starSymbol
            hint: card.starHint
            onClicked: card.starClicked()
        }
        Label {
            textFormat: Text.PlainText
            text: card.stateText
            font.pixelSize: 11
            color: LauncherStyle.muted
        }
    }

    RowLayout {
        width: parent.width
        spacing: 6
        Label {
            textFormat: Text.PlainText
            text: card.playersText
            font.pixelSize: 12
            color: LauncherStyle.text
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: qsTr("servers.players")
            font.pixelSize: 12
            color: LauncherStyle.muted
            elide: Text.ElideRight
        }
        Label {
            textFormat: Text.PlainText
            text: card.queueText
            font.pixelSize: 12
            color: LauncherStyle.muted
        }
    }

    // How full the server is.
    Rectangle {
        width: parent.width
        height: 4
        radius: 2
        color: Qt.rgba(1, 1, 1, 0.08)
        Rectangle {
            width: parent.width * Math.max(0, Math.min(1, card.occupancy))
            height: parent.height
            radius: 2
            color: LauncherStyle.amber
        }
    }
}
