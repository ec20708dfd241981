import QtQuick
import Haulnet

// The primary button of a sheet: dark text on the accent colour, faded while
// it cannot be pressed.
Pressable {
    id: button

    implicitWidth: label.implicitWidth + 28
    implicitHeight: label.implicitHeight + 20
    opacity: enabled ? 1 : 0.4

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: LauncherStyle.amber
        opacity: button.down ? 0.8 : 1
    }
    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: button.text
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: LauncherStyle.background
    }
}
