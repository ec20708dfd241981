import QtQuick
import QtQuick.Layouts
import Haulnet

// The sheet that gets microphone access for the CB radio before a launch.
// Its form follows the authorization status; the owner hears `finished` and
// `later` through the view model: the window's sheet and the setup's
// microphone step each have their own.
Item {
    id: sheet
    Accessible.role: Accessible.Dialog
    Accessible.name: sheet.model.title
    Accessible.description: qsTr("A Haulnet CB-rádiójához mikrofonhozzáférés szükséges. CrossOver alatt ezt a macOS a launchertől kéri.")
    required property MicrophoneOnboardingModel model

    // The sheet is 510 wide with 32 of padding on each side.
    implicitWidth: 510 - 64
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 22

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SymbolTile {
                symbol: sheet.model.symbol
            }
            Item {
                Layout.fillWidth: true
            }
            Label {
                textFormat: Text.PlainText
                text: sheet.model.caption
                font.pixelSize: 9
                font.weight: Font.DemiBold
                font.letterSpacing: 1.5
                color: LauncherStyle.muted
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            Label {
                heading: true
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: sheet.model.title
                font.pixelSize: 25
                font.weight: Font.Bold
                color: LauncherStyle.text
                wrapMode: Text.WordWrap
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: qsTr("A Haulnet CB-rádiójához mikrofonhozzáférés szükséges. CrossOver alatt ezt a macOS a launchertől kéri.")
                font.pixelSize: 13
                color: LauncherStyle.muted
                lineHeightMode: Text.FixedHeight
                lineHeight: 17 + 4
                wrapMode: Text.WordWrap
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: facts.implicitHeight + 32
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.035)
            Column {
                id: facts
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12
                Repeater {
                    model: [
                        { symbol: "checkmark.shield", text: qsTr("Az engedélyt a játék betöltése előtt rendezzük.") },
                        { symbol: "waveform", text: qsTr("A launcher nem rögzít hangot.") },
                        { symbol: "slider.horizontal.3", text: qsTr("Később a Rendszerbeállításokban módosítható.") }
                    ]
                    delegate: Row {
                        required property var modelData
                        spacing: 10
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: parent.modelData.symbol
                            size: 12
                            color: LauncherStyle.muted
                        }
                        Label {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: parent.modelData.text
                            font.pixelSize: 12
                            color: LauncherStyle.muted
                        }
                    }
                }
            }
        }

        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: sheet.model.note.length > 0
            text: sheet.model.note
            font.pixelSize: 12
            color: LauncherStyle.amber
            wrapMode: Text.WordWrap
        }

        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: sheet.model.paneNote.length > 0
            text: sheet.model.paneNote
            font.pixelSize: 12
            color: LauncherStyle.muted
            wrapMode: Text.WordWrap
        }

        RowLayout {
            Layout.fillWidth: true
            Pressable {
                id: later
                visible: sheet.model.showsLater
                enabled: sheet.model.buttonsEnabled
                text: qsTr("Most nem")
                focusRadius: 4
                implicitWidth: laterText.implicitWidth
                implicitHeight: laterText.implicitHeight
                Text {
                    id: laterText
                    textFormat: Text.PlainText
                    text: later.text
                    font.pixelSize: 13
                    color: LauncherStyle.muted
                    opacity: later.enabled ? 1 : 0.5
                }
                onClicked: sheet.model.postpone()
            }
            Item {
                Layout.fillWidth: true
            }
            Pressable {
                id: primary
                enabled: sheet.model.buttonsEnabled
                text: sheet.model.primaryText
                focusRadius: 10
                implicitWidth: primaryContent.implicitWidth + 36
                implicitHeight: primaryContent.implicitHeight + 26
                opacity: enabled ? 1 : 0.6
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: LauncherStyle.amber
                }
                Row {
                    id: primaryContent
                    anchors.centerIn: parent
                    spacing: 8
                    Spinner {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: sheet.model.requesting
                        size: 12
                        color: LauncherStyle.background
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: primary.text
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: LauncherStyle.background
                    }
                }
                onClicked: sheet.model.primary()
            }
        }

        Shortcut {
            sequences: ["Return", "Enter"]
            enabled: sheet.visible && sheet.model.buttonsEnabled
            onActivated: sheet.model.primary()
        }
    }
}
