import QtQuick
import QtQuick.Controls
import Haulnet

// The low-key button: 12 medium, a faint fill that brightens only while held,
// a hairline outline. It ignores the enabled state by design; the text colour
// comes from the surrounding view.
Button {
    id: button
    property string symbol
    property color textColor: LauncherStyle.text

    leftPadding: 13
    rightPadding: 13
    topPadding: 10
    bottomPadding: 10
    font.pixelSize: 12
    font.weight: Font.Medium

    contentItem: Row {
        spacing: 6
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.symbol.length > 0
            symbol: button.symbol
            size: 13
            color: button.textColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font: button.font
            color: button.textColor
        }
    }

    background: Rectangle {
        radius: 9
        color: Qt.rgba(1, 1, 1, button.down ? 0.11 : 0.045)
        border.color: LauncherStyle.line
        border.width: 1
    }
}
