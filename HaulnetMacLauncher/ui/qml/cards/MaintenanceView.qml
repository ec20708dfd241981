import QtQuick
import Haulnet

// The update controls: automatic checks, the channel, check now, back up,
// open the backups folder. Every enable rule comes from the model.
Panel {
    id: card
    required property UpdateCenterModel updates
    readonly property MaintenanceModel model: updates.maintenance

    spacing: 16

    Label {
        heading: true
        textFormat: Text.PlainText
        text: qsTr("update.title")
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: LauncherStyle.text
    }

    Label {
        textFormat: Text.PlainText
        width: parent.width
        text: card.model.explanation
        font.pixelSize: 12
        color: LauncherStyle.muted
        wrapMode: Text.WordWrap
    }

    CheckOption {
        objectName: "automaticChecks"
        text: qsTr("update.automatic")
        checked: card.model.automatic
        enabled: card.model.automaticEnabled
        opacity: enabled ? 1 : 0.4
        onToggled: checked => card.model.setAutomatic(checked)
    }

    Row {
        spacing: 12
        Label {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("channel.title")
            font.pixelSize: 12
            color: LauncherStyle.text
        }
        OptionPicker {
            id: picker
            objectName: "channelPicker"
            label: qsTr("channel.title")
            model: card.model.channels
            currentIndex: card.model.channelIndex
            enabled: card.model.channelEnabled
            opacity: enabled ? 1 : 0.4
            // The picker keeps showing the driver's channel after the choice:
            // beta waits for its confirmation.
            onActivated: index => card.model.chooseChannel(index)
        }
    }

    Label {
        textFormat: Text.PlainText
        width: parent.width
        text: card.model.channelHelp
        font.pixelSize: 11
        color: LauncherStyle.muted
        wrapMode: Text.WordWrap
    }

    Row {
        spacing: 10
        QuietButton {
            objectName: "checkNow"
            text: qsTr("update.check")
            symbol: "arrow.clockwise"
            enabled: card.model.checkEnabled
            onClicked: card.model.check()
        }
        QuietButton {
            objectName: "backUpNow"
            text: qsTr("update.backup")
            symbol: "clock.arrow.circlepath"
            enabled: card.model.backupEnabled
            onClicked: card.model.saveBackup()
        }
        QuietButton {
            objectName: "openBackups"
            text: qsTr("update.backups")
            symbol: "folder"
            onClicked: card.model.openBackups()
        }
        Spinner {
            objectName: "updateSpinner"
            anchors.verticalCenter: parent.verticalCenter
            visible: card.model.busy
            color: LauncherStyle.muted
        }
    }

    Label {
        textFormat: Text.PlainText
        width: parent.width
        text: qsTr("update.restore.help")
        font.pixelSize: 11
        color: LauncherStyle.muted
        wrapMode: Text.WordWrap
    }

    Label {
        textFormat: Text.PlainText
        width: parent.width
        text: card.model.backupsLocation
        font.pixelSize: 11
        color: LauncherStyle.muted
        wrapMode: Text.WrapAnywhere
    }

    Label {
        textFormat: Text.PlainText
        width: parent.width
        visible: card.model.message.length > 0
        text: card.model.message
        font.pixelSize: 11
        color: LauncherStyle.text
        wrapMode: Text.WordWrap
    }
}
