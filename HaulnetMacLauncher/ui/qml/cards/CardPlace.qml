import QtQuick
import QtQuick.Layouts
import Haulnet

// The place of a card that this build does not have yet: it says so plainly.
Panel {
    id: place
    property string title
    property string symbol: "clock.arrow.circlepath"

    RowLayout {
        width: parent.width
        spacing: 12
        Icon {
            symbol: place.symbol
            size: 15
            color: LauncherStyle.muted
        }
        Label {
            heading: true
            textFormat: Text.PlainText
            text: place.title
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: LauncherStyle.text
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: qsTr("shell.unavailable.detail")
            font.pixelSize: 11
            color: LauncherStyle.muted
            elide: Text.ElideRight
        }
    }
}
