pragma ComponentBehavior: Bound

import QtQuick
import Haulnet

// The four readiness badges in one faint strip; each leads to the settings.
Rectangle {
    id: strip
    property var badges: []
    signal badgeClicked

    implicitHeight: row.height + 30
    radius: 12
    color: Qt.rgba(1, 1, 1, 0.025)

    // A positioner, not a layout, holds the badges (Qt Quick Layouts, 6.4,
    // use an item after a Repeater destroyed it there); the Repeater runs
    // over the number of badges, so a badge stays the same item while what
    // it shows changes. Each badge takes an equal share of the width.
    Row {
        id: row
        y: 15
        width: parent.width

        Repeater {
            model: strip.badges.length
            delegate: Pressable {
                id: badge
                required property int index
                readonly property var entry: strip.badges[index] ?? ({})
                objectName: "readinessBadge"
                width: row.width / strip.badges.length
                focusRadius: 6
                height: content.implicitHeight
                Accessible.name: entry.accessibleName ?? ""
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
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: badge.entry.title ?? ""
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: LauncherStyle.text
                    }
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: badge.entry.symbol ?? ""
                        size: 13
                        color: badge.entry.color ?? LauncherStyle.muted
                    }
                }
            }
        }
    }
}
