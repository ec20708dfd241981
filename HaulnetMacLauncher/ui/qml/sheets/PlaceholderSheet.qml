import QtQuick
import QtQuick.Layouts
import Haulnet

// The content of a sheet place whose sheet this build does not have yet.
ColumnLayout {
    id: placeholder
    property string symbol: "wrench.and.screwdriver"
    signal closeRequested

    implicitWidth: 460
    spacing: 18

    SymbolTile {
        symbol: placeholder.symbol
    }
    Text {
        Layout.fillWidth: true
        text: qsTr("shell.unavailable.title")
        font.pixelSize: 20
        font.weight: Font.Bold
        color: LauncherStyle.text
        wrapMode: Text.WordWrap
    }
    Text {
        Layout.fillWidth: true
        text: qsTr("shell.unavailable.detail")
        font.pixelSize: 13
        color: LauncherStyle.muted
        wrapMode: Text.WordWrap
    }
    QuietButton {
        Layout.alignment: Qt.AlignRight
        text: qsTr("shell.close")
        onClicked: placeholder.closeRequested()
    }
}
