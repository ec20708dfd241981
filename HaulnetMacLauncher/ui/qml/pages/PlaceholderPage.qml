import QtQuick
import QtQuick.Layouts
import Haulnet

// The place of a page that this build does not have yet: it says so plainly
// instead of showing controls that do nothing.
ColumnLayout {
    id: placeholder
    required property ContentViewModel shell
    property string title

    spacing: 20

    Heading {
        Layout.fillWidth: true
        shell: placeholder.shell
        title: placeholder.title
        subtitle: qsTr("shell.unavailable.subtitle")
    }

    Panel {
        Layout.fillWidth: true
        spacing: 8
        Label {
            heading: true
            textFormat: Text.PlainText
            text: qsTr("shell.unavailable.title")
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: LauncherStyle.text
        }
        Label {
            textFormat: Text.PlainText
            width: parent.width
            text: qsTr("shell.unavailable.detail")
            font.pixelSize: 12
            color: LauncherStyle.muted
            wrapMode: Text.WordWrap
        }
    }
}
