pragma ComponentBehavior: Bound

import QtQuick
import Haulnet

// The newest release notes, one row per line: spacers, headings shown as
// written, paragraphs rendered from Markdown by Qt, whose links open in the
// browser.
Panel {
    id: card
    required property UpdateCenterModel updates

    spacing: 12

    Row {
        spacing: 8
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "list.bullet.rectangle"
            size: 14
        }
        Label {
            heading: true
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("center.changelog")
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: LauncherStyle.text
        }
    }

    Column {
        width: parent.width
        spacing: 9
        Repeater {
            model: card.updates.notes
            delegate: Column {
                id: line
                required property var modelData
                readonly property string kind: modelData.kind
                width: parent.width

                Item {
                    visible: line.kind === "spacer"
                    width: 1
                    height: 3
                }
                Label {
                    heading: true
                    visible: line.kind === "heading"
                    width: parent.width
                    topPadding: 8
                    text: line.modelData.text
                    textFormat: Text.PlainText
                    font.pixelSize: line.modelData.large ? 15 : 13
                    font.weight: line.modelData.large ? Font.Bold : Font.DemiBold
                    color: LauncherStyle.text
                    wrapMode: Text.WordWrap
                }
                TextBlock {
                    visible: line.kind === "paragraph"
                    width: parent.width
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.MarkdownText
                    text: line.kind === "paragraph" ? line.modelData.text : ""
                    links: line.kind === "paragraph" ? line.modelData.links : []
                    font.pixelSize: 12
                    color: LauncherStyle.text
                    selectionColor: Qt.rgba(0.96, 0.72, 0.35, 0.35)
                    wrapMode: TextEdit.Wrap
                    onLinkActivated: link => card.updates.openLink(link)

                    HoverHandler {
                        cursorShape: parent.hoveredLink ? Qt.PointingHandCursor : Qt.IBeamCursor
                    }
                }
            }
        }
    }
}
