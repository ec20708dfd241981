pragma ComponentBehavior: Bound

import QtQuick
import Haulnet

// The card that explains the current launch problem and offers the fix-it
// buttons; it exists while the model has an issue.
Panel {
    id: card
    required property GamesViews games
    readonly property AssistanceCardModel assistance: games.assistance

    visible: assistance.visible
    spacing: 12

    Row {
        spacing: 8
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "lifepreserver"
            size: 14
            color: LauncherStyle.amber
        }
        Label {
            heading: true
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: card.assistance.title
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: LauncherStyle.amber
        }
    }

    Label {
        textFormat: Text.PlainText
        width: parent.width
        text: card.assistance.detail
        font.pixelSize: 12
        color: LauncherStyle.text
        wrapMode: Text.WordWrap
    }

    // The fix-it buttons at the left, Dismiss at the right. Positioners, not
    // a layout: Qt Quick Layouts (6.4) use an item after a Repeater
    // destroyed it there, and the buttons go with every issue.
    Item {
        width: parent.width
        implicitHeight: Math.max(fixes.implicitHeight, dismiss.implicitHeight)
        Row {
            id: fixes
            spacing: 5
            Repeater {
                model: card.assistance.buttons
                delegate: QuietButton {
                    required property var modelData
                    text: modelData.text
                    onClicked: card.assistance.press(modelData.id)
                }
            }
        }
        QuietButton {
            id: dismiss
            anchors.right: parent.right
            text: card.assistance.dismissText
            onClicked: card.assistance.dismiss()
        }
    }

    Label {
        textFormat: Text.PlainText
        width: parent.width
        visible: card.assistance.note.length > 0
        text: card.assistance.note
        font.pixelSize: 11
        color: LauncherStyle.muted
        wrapMode: Text.WordWrap
    }
}
