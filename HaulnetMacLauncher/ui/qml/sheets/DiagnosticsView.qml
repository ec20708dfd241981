import QtQuick
import QtQuick.Layouts
import Haulnet

// The diagnostics sheet: the redacted report to read and select, built as
// the sheet appears, and the save button that writes it as a zip archive.
Item {
    id: sheet
    Accessible.role: Accessible.Dialog
    Accessible.name: sheet.diagnostics.title
    Accessible.description: sheet.diagnostics.privacy
    required property DiagnosticsSheetModel diagnostics

    // 780 × 600 with 26 of padding on every side.
    implicitWidth: 780 - 52
    implicitHeight: 600 - 52

    ColumnLayout {
        anchors.fill: parent
        spacing: 18

        Label {
            heading: true
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: sheet.diagnostics.title
            font.pixelSize: 20
            font.weight: Font.Bold
            color: LauncherStyle.text
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: sheet.diagnostics.privacy
            font.pixelSize: 13
            color: LauncherStyle.text
            wrapMode: Text.WordWrap
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.2)
            clip: true

            Flickable {
                id: scroller
                anchors.fill: parent
                contentWidth: width
                contentHeight: preview.implicitHeight + 24
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                TextBlock {
                    id: preview
                    label: sheet.diagnostics.title
                    objectName: "diagnosticsPreview"
                    x: 12
                    y: 12
                    width: scroller.width - 24
                    text: sheet.diagnostics.preview
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font.family: LauncherStyle.monospaceFamily
                    font.pixelSize: 11
                    color: LauncherStyle.text
                    selectionColor: Qt.rgba(LauncherStyle.amber.r, LauncherStyle.amber.g, LauncherStyle.amber.b, 0.35)
                }
            }
            ScrollBarLine {
                flickable: scroller
            }
        }

        Label {
            textFormat: Text.PlainText
            objectName: "diagnosticsResult"
            Layout.fillWidth: true
            visible: sheet.diagnostics.resultText.length > 0
            text: sheet.diagnostics.resultText
            font.pixelSize: 11
            color: LauncherStyle.text
            wrapMode: Text.WordWrap
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            QuietButton {
                text: sheet.diagnostics.closeText
                onClicked: sheet.diagnostics.close()
            }
            Item {
                Layout.fillWidth: true
            }
            Spinner {
                objectName: "diagnosticsSpinner"
                visible: sheet.diagnostics.busy
                color: LauncherStyle.muted
            }
            ProminentButton {
                objectName: "diagnosticsSave"
                text: sheet.diagnostics.saveText
                enabled: sheet.diagnostics.saveEnabled
                onClicked: sheet.diagnostics.save()
            }
        }
    }
}
