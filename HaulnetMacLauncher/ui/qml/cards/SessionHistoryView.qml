pragma ComponentBehavior: Bound

import QtQuick
import Haulnet

// The earlier attempts of the activity card, behind a header that opens and
// closes them. Whether they are open is the card's: the header only asks.
Column {
    id: view
    required property ActivityPanelModel activity
    property bool expanded: false
    signal toggled

    spacing: 5
    Pressable {
        objectName: "historyGroup"
        text: view.activity.previousText
        focusRadius: 4
        implicitWidth: header.implicitWidth
        implicitHeight: header.implicitHeight
        onClicked: view.toggled()
        Row {
            id: header
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "chevron.down"
                size: 10
                rotation: view.expanded ? 0 : -90
                color: LauncherStyle.muted
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: view.activity.previousText
                font.pixelSize: 12
                font.weight: Font.Medium
                color: LauncherStyle.text
            }
        }
    }
    Column {
        id: earlier
        width: parent.width
        visible: view.expanded
        leftPadding: 16
        Repeater {
            model: view.expanded ? view.activity.history : []
            delegate: SessionRowView {
                required property var modelData
                width: earlier.width - 16
                topPadding: 5
                bottomPadding: 5
                row: modelData
            }
        }
    }
}
