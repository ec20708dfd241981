import QtQuick
import QtQuick.Layouts
import Haulnet

// The failure-report sheet: read and edit the captured report, save it as a
// zip archive, or send it after consenting (the confirmation is the
// window's, ContentView).
Item {
    id: sheet
    Accessible.role: Accessible.Dialog
    Accessible.name: sheet.report.title
    Accessible.description: sheet.report.destination
    required property FailureReportModel report

    // 800 × 640 with 26 of padding on every side.
    implicitWidth: 800 - 52
    implicitHeight: 640 - 52

    ColumnLayout {
        anchors.fill: parent
        spacing: 14

        Label {
            heading: true
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: sheet.report.title
            font.pixelSize: 20
            font.weight: Font.Bold
            color: LauncherStyle.text
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: sheet.report.destination
            font.pixelSize: 13
            color: LauncherStyle.text
            wrapMode: Text.WordWrap
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: sheet.report.privacy
            font.pixelSize: 11
            color: LauncherStyle.muted
            wrapMode: Text.WordWrap
        }

        Rectangle {
            objectName: "reportBox"
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.2)
            border.color: editor.activeFocus ? LauncherStyle.amber : LauncherStyle.line
            border.width: 1
            clip: true

            Flickable {
                id: scroller
                anchors.fill: parent
                anchors.margins: 1
                contentWidth: width
                contentHeight: editor.implicitHeight + 20
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                // A click in the box around the text, in its margin or
                // below the last line, puts the cursor where the text is
                // nearest, as a click in a text field does.
                MouseArea {
                    id: margin
                    width: scroller.width
                    height: Math.max(scroller.height, scroller.contentHeight)
                    cursorShape: Qt.IBeamCursor
                    onPressed: mouse => {
                        editor.forceActiveFocus(Qt.MouseFocusReason);
                        const at = margin.mapToItem(editor, mouse.x, mouse.y);
                        editor.cursorPosition = editor.positionAt(at.x, at.y);
                    }
                }

                TextBlock {
                    id: editor
                    label: sheet.report.title
                    objectName: "reportEditor"
                    x: 10
                    y: 10
                    width: scroller.width - 20
                    // The report is a field of the sheet: Tab and Shift+Tab
                    // reach it and leave it (a report needs no tab
                    // character).
                    activeFocusOnTab: true
                    Keys.onTabPressed: editor.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    Keys.onBacktabPressed: editor.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    readOnly: !sheet.report.editable
                    opacity: sheet.report.editable ? 1 : 0.6
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font.family: LauncherStyle.monospaceFamily
                    font.pixelSize: 11
                    color: LauncherStyle.text
                    selectionColor: Qt.rgba(LauncherStyle.amber.r, LauncherStyle.amber.g, LauncherStyle.amber.b, 0.35)
                    Component.onCompleted: editor.text = sheet.report.text
                    onTextChanged: sheet.report.text = editor.text
                    onCursorRectangleChanged: {
                        // Typing keeps the cursor in view.
                        const top = editor.cursorRectangle.y + editor.y;
                        const bottom = top + editor.cursorRectangle.height;
                        if (top < scroller.contentY)
                            scroller.contentY = top;
                        else if (bottom > scroller.contentY + scroller.height)
                            scroller.contentY = bottom - scroller.height;
                    }
                }
            }
            ScrollBarLine {
                flickable: scroller
            }
        }

        CheckOption {
            objectName: "consentOption"
            text: sheet.report.consentText
            checked: sheet.report.consent
            enabled: sheet.report.editable
            opacity: enabled ? 1 : 0.5
            onToggled: checked => sheet.report.consent = checked
        }

        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: sheet.report.unconfigured
            text: sheet.report.unconfiguredText
            font.pixelSize: 11
            color: LauncherStyle.amber
            wrapMode: Text.WordWrap
        }

        TextBlock {
            Layout.fillWidth: true
            visible: sheet.report.resultText.length > 0
            text: sheet.report.resultText
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.pixelSize: 11
            color: LauncherStyle.text
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            QuietButton {
                text: sheet.report.closeText
                enabled: sheet.report.closeEnabled
                onClicked: sheet.report.close()
            }
            Item {
                Layout.fillWidth: true
            }
            Spinner {
                visible: sheet.report.busy
                color: LauncherStyle.muted
            }
            QuietButton {
                objectName: "reportSave"
                text: sheet.report.saveText
                enabled: sheet.report.saveEnabled
                onClicked: sheet.report.save()
            }
            ProminentButton {
                objectName: "reportSend"
                text: sheet.report.sendText
                enabled: sheet.report.sendEnabled
                onClicked: sheet.report.requestSend()
            }
        }
    }
}
