import QtQuick
import Haulnet

// Export every launcher setting to a file, or import one after a
// confirmation that the window shows in front (Main.qml).
Panel {
    id: card
    required property SettingsTransferView transfer

    spacing: 12

    Row {
        spacing: 8
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "square.and.arrow.up"
            size: 14
            color: LauncherStyle.text
        }
        Label {
            heading: true
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("transfer.title")
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: LauncherStyle.text
        }
    }

    Label {
        textFormat: Text.PlainText
        width: parent.width
        text: qsTr("transfer.help")
        font.pixelSize: 11
        color: LauncherStyle.muted
        wrapMode: Text.WordWrap
    }

    Row {
        spacing: 8
        enabled: !card.transfer.busy
        QuietButton {
            objectName: "exportSettings"
            text: qsTr("transfer.export")
            onClicked: card.transfer.exportSettings()
        }
        QuietButton {
            objectName: "importSettings"
            text: qsTr("transfer.import")
            onClicked: card.transfer.chooseImport()
        }
    }

    Label {
        textFormat: Text.PlainText
        objectName: "transferResult"
        width: parent.width
        visible: card.transfer.resultText.length > 0
        text: card.transfer.resultText
        font.pixelSize: 11
        color: LauncherStyle.text
        wrapMode: Text.WordWrap
    }
}
