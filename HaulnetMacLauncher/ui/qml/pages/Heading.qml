import QtQuick
import QtQuick.Layouts
import Haulnet

// The title row of a page: title and subtitle at the left, the readiness pill
// at the right.
RowLayout {
    id: heading
    required property ContentViewModel shell
    property string title
    property string subtitle

    spacing: 12

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 8
        Label {
            heading: true
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: heading.title
            font.pixelSize: 28
            font.weight: Font.Bold
            color: LauncherStyle.text
            elide: Text.ElideRight
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: heading.subtitle
            font.pixelSize: 12
            color: LauncherStyle.muted
            wrapMode: Text.WordWrap
        }
    }

    Rectangle {
        id: pill
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: pillRow.implicitWidth + 24
        implicitHeight: pillRow.implicitHeight + 18
        radius: height / 2
        color: Qt.rgba(heading.shell.statusColor.r, heading.shell.statusColor.g, heading.shell.statusColor.b, 0.07)

        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: 7
            StatusDot {
                anchors.verticalCenter: parent.verticalCenter
                color: heading.shell.statusColor
            }
            Label {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: heading.shell.statusText
                font.pixelSize: 11
                font.weight: Font.Medium
                color: heading.shell.statusColor
            }
        }
    }
}
