import QtQuick
import QtQuick.Layouts
import Haulnet

// The question before the beta channel: switch, or leave the channel as it
// is. Return switches, as the default button of the desktop's alerts does,
// unless a button has the keyboard focus.
Item {
    id: sheet
    Accessible.role: Accessible.AlertMessage
    Accessible.name: qsTr("channel.confirm.title")
    Accessible.description: qsTr("channel.confirm.detail")
    required property UpdateCenterModel updates

    implicitWidth: 420
    implicitHeight: column.implicitHeight
    focus: true
    Keys.onReturnPressed: sheet.updates.maintenance.enableBetaChannel()
    Keys.onEnterPressed: sheet.updates.maintenance.enableBetaChannel()

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 16

        Label {
            heading: true
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: qsTr("channel.confirm.title")
            font.pixelSize: 17
            font.weight: Font.Bold
            color: LauncherStyle.text
            wrapMode: Text.WordWrap
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: qsTr("channel.confirm.detail")
            font.pixelSize: 12
            color: LauncherStyle.muted
            wrapMode: Text.WordWrap
        }
        RowLayout {
            Layout.fillWidth: true
            Item {
                Layout.fillWidth: true
            }
            QuietButton {
                objectName: "enableBeta"
                text: qsTr("channel.enable")
                textColor: LauncherStyle.amber
                onClicked: sheet.updates.maintenance.enableBetaChannel()
            }
            QuietButton {
                objectName: "cancelBeta"
                text: qsTr("common.cancel")
                onClicked: sheet.updates.maintenance.dismissBetaConfirmation()
            }
        }
    }
}
