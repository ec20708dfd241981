pragma ComponentBehavior: Bound

import QtQuick
import Haulnet

// The activity card's attempt under way: its game, its stage chips, the time
// it has taken and the button that captures a failure report of it.
Column {
    id: attempt
    required property ActivityPanelModel activity

    spacing: 12
    Label {
        textFormat: Text.PlainText
        text: attempt.activity.currentGame
        font.pixelSize: 11
        color: LauncherStyle.muted
    }
    Row {
        objectName: "stageChips"
        spacing: 8
        Repeater {
            model: attempt.activity.chips
            delegate: Rectangle {
                id: chipItem
                required property var modelData
                readonly property bool current: modelData.current === true
                width: chip.implicitWidth + 14
                height: chip.implicitHeight + 14
                radius: 6
                color: current ? Qt.rgba(1, 1, 1, 0.07) : "transparent"
                Label {
                    id: chip
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: chipItem.modelData.text
                    font.pixelSize: 11
                    color: chipItem.current ? LauncherStyle.amber : LauncherStyle.muted
                }
            }
        }
    }
    Label {
        textFormat: Text.PlainText
        text: attempt.activity.elapsedText
        font.pixelSize: 13
        color: LauncherStyle.text
    }
    QuietButton {
        text: attempt.activity.captureText
        onClicked: attempt.activity.capture()
    }
}
