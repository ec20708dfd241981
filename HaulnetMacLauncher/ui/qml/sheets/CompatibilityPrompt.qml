import QtQuick
import QtQuick.Layouts
import Haulnet

// The sheet of a launch parked on the game version: cancel, open Steam to
// update, or launch anyway.
Item {
    id: prompt
    Accessible.role: Accessible.Dialog
    Accessible.name: qsTr("compat.title")
    Accessible.description: prompt.model.hasResult ? prompt.model.help : ""
    required property GamesViews games
    readonly property CompatibilityPromptModel model: games.prompt

    // The sheet is 660 wide with 28 of padding on each side.
    implicitWidth: 660 - 56
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 20

        Label {
            heading: true
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: qsTr("compat.title")
            font.pixelSize: 22
            font.weight: Font.Bold
            color: LauncherStyle.text
            wrapMode: Text.WordWrap
        }

        CompatibilityBadge {
            Layout.fillWidth: true
            visible: prompt.model.hasResult
            badge: prompt.model.badge
        }

        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: prompt.model.hasResult
            text: prompt.model.help
            font.pixelSize: 13
            color: LauncherStyle.text
            wrapMode: Text.WordWrap
        }

        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: qsTr("compat.steam.help")
            font.pixelSize: 12
            color: LauncherStyle.muted
            wrapMode: Text.WordWrap
        }

        RowLayout {
            Layout.fillWidth: true
            QuietButton {
                text: qsTr("common.cancel")
                onClicked: prompt.model.cancel()
            }
            Item {
                Layout.fillWidth: true
            }
            QuietButton {
                text: qsTr("compat.openSteam")
                symbol: "arrow.up.right"
                onClicked: prompt.model.openSteam()
            }
            QuietButton {
                text: qsTr("compat.anyway")
                textColor: LauncherStyle.amber
                onClicked: prompt.model.launchAnyway()
            }
        }
    }
}
