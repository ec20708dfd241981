import QtQuick
import Haulnet

// The tools card: reopen the setup wizard, open the diagnostics sheet.
Panel {
    id: card
    required property SetupSupportModel tools

    spacing: 16

    Row {
        spacing: 8
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "wrench.and.screwdriver"
            size: 14
            color: LauncherStyle.text
        }
        Label {
            heading: true
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: card.tools.title
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: LauncherStyle.text
        }
    }

    Row {
        spacing: 8
        QuietButton {
            objectName: "setupButton"
            text: card.tools.setupText
            enabled: card.tools.setupEnabled
            onClicked: card.tools.openSetup()
        }
        QuietButton {
            objectName: "diagnosticsButton"
            text: card.tools.diagnosticsText
            onClicked: card.tools.openDiagnostics()
        }
    }
}
