import QtQuick
import QtQuick.Layouts
import Haulnet

// The four readiness badges in one faint strip; each leads to the settings.
Rectangle {
    id: strip
    property var badges: []
    signal badgeClicked

    implicitHeight: row.implicitHeight + 30
    radius: 12
    color: Qt.rgba(1, 1, 1, 0.025)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.topMargin: 15
        anchors.bottomMargin: 15
        spacing: 0

        Repeater {
            model: strip.badges
            delegate: Pressable {
                id: badge
                required property var modelData
                Layout.fillWidth: true
                implicitWidth: content.implicitWidth
                implicitHeight: content.implicitHeight
                Accessible.name: modelData.accessibleName
                onClicked: strip.badgeClicked()
                HoverHint {
                    target: badge
                    shown: badge.hovered
                    text: qsTr("Részletes rendszerellenőrzés")
                }
                Row {
                    id: content
                    anchors.centerIn: parent
                    spacing: 8
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: badge.modelData.title
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: LauncherStyle.text
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: badge.modelData.symbol
                        size: 13
                        color: badge.modelData.color
                    }
                }
            }
        }
    }
}
