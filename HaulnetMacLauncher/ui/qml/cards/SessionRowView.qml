import QtQuick
import Haulnet

// One play session in three lines: the game with its stage, the start date,
// and the summary of times, retries and errors (SessionRow's map).
Column {
    id: view
    property var row: ({})

    spacing: 5

    Item {
        width: view.width
        implicitHeight: Math.max(game.implicitHeight, stage.implicitHeight)
        Label {
            id: game
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: view.row.game ?? ""
            font.pixelSize: 12
            color: LauncherStyle.text
        }
        Label {
            id: stage
            textFormat: Text.PlainText
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: view.row.stage ?? ""
            font.pixelSize: 11
            color: LauncherStyle.text
        }
    }
    Label {
        textFormat: Text.PlainText
        text: view.row.date ?? ""
        font.pixelSize: 11
        color: LauncherStyle.muted
    }
    Label {
        textFormat: Text.PlainText
        width: view.width
        text: view.row.summary ?? ""
        font.pixelSize: 11
        color: LauncherStyle.muted
        wrapMode: Text.WordWrap
    }
}
