import QtQuick
import QtQuick.Layouts
import Haulnet

// One sidebar entry: icon, title and, while selected, the amber marker.
Pressable {
    id: button
    property string symbol
    property string title
    property bool selected: false
    readonly property color tint: selected ? LauncherStyle.amber : LauncherStyle.muted

    focusRadius: 10
    implicitHeight: 43
    implicitWidth: row.implicitWidth + 26
    Accessible.name: title
    Accessible.role: Accessible.PageTab
    Accessible.selected: selected

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: button.selected ? Qt.rgba(LauncherStyle.amber.r, LauncherStyle.amber.g, LauncherStyle.amber.b, 0.09) : "transparent"
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 13
        anchors.rightMargin: 13
        spacing: 12
        Item {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            Icon {
                anchors.centerIn: parent
                symbol: button.symbol
                size: 15
                color: button.tint
            }
        }
        ShrinkingLabel {
            Layout.fillWidth: true
            text: button.title
            font.pixelSize: 13
            font.weight: button.selected ? Font.DemiBold : Font.Medium
            color: button.tint
            smallestPixelSize: 12
        }
        Rectangle {
            visible: button.selected
            Layout.preferredWidth: 3
            Layout.preferredHeight: 14
            radius: 1.5
            color: LauncherStyle.amber
        }
    }
}
