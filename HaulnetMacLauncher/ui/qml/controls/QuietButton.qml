import QtQuick
import Haulnet

// The low-key button: 12 medium, a faint fill that brightens only while held,
// a hairline outline. Fill and outline ignore the enabled state by design;
// the label dims while the button is disabled, as every disabled label does.
// The text colour comes from the surrounding view.
Pressable {
    id: button
    property string symbol
    property color textColor: LauncherStyle.text
    property alias hint: hint.text

    implicitWidth: content.implicitWidth + 26
    implicitHeight: content.implicitHeight + 20

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: Qt.rgba(1, 1, 1, button.down ? 0.11 : 0.045)
        border.color: LauncherStyle.line
        border.width: 1
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        opacity: button.enabled ? 1 : 0.4
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.symbol.length > 0
            symbol: button.symbol
            size: 13
            color: button.textColor
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            // An icon-only button is as wide as its icon and padding.
            visible: button.text.length > 0
            text: button.text
            font.pixelSize: 12
            font.weight: Font.Medium
            color: button.textColor
        }
    }

    HoverHint {
        id: hint
        target: button
        shown: button.hovered
    }
}
