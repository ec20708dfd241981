import QtQuick
import Haulnet

// The amber launch button of the games page: play, settings, or a spinner
// while a launch runs.
Pressable {
    id: button
    property bool busy: false
    property string symbol
    property string accessibleName
    property real fillOpacity: 1

    focusRadius: 12
    implicitWidth: 192
    implicitHeight: 48
    Accessible.name: accessibleName

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Qt.rgba(LauncherStyle.amber.r, LauncherStyle.amber.g, LauncherStyle.amber.b, button.fillOpacity)
    }

    Row {
        anchors.centerIn: parent
        spacing: 10
        // Made only while the button is busy.
        ViewLoader {
            anchors.verticalCenter: parent.verticalCenter
            active: button.busy
            visible: active
            view: "Spinner.qml"
            properties: ({
                    size: 14,
                    color: LauncherStyle.background
                })
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: !button.busy && button.symbol.length > 0
            symbol: button.symbol
            size: 14
            color: LauncherStyle.background
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            font.pixelSize: 14
            font.weight: Font.Bold
            color: LauncherStyle.background
        }
    }
}
