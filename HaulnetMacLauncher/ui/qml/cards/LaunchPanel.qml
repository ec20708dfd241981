import QtQuick
import QtQuick.Layouts
import Haulnet

// The launch card: the game's caption, the title and the status line beside
// the stop button (while a launch runs) and the launch button.
Panel {
    id: panel
    property string caption
    property string statusLine
    property bool showsStop: false
    property var button: ({})
    signal launchRequested
    signal stopRequested

    RowLayout {
        width: parent.width
        spacing: 18

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                textFormat: Text.PlainText
                text: qsTranslate("", panel.caption)
                font.pixelSize: 9
                font.weight: Font.DemiBold
                font.letterSpacing: 1.2
                color: LauncherStyle.amber
            }
            Label {
                heading: true
                textFormat: Text.PlainText
                text: qsTr("Haulnet multiplayer")
                font.pixelSize: 19
                font.weight: Font.DemiBold
                color: LauncherStyle.text
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: panel.statusLine
                font.pixelSize: 11
                color: LauncherStyle.muted
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        // Made only while a launch runs. The Loader makes it in a context of
        // its own, from where it reaches the panel by its id, which the linter
        // cannot follow into a component.
        // qmllint disable unqualified
        Loader {
            id: stop
            active: panel.showsStop
            visible: active
            Layout.leftMargin: 8
            sourceComponent: QuietButton {
                text: qsTr("Leállítás")
                symbol: "stop.fill"
                textColor: Qt.rgba(1, 0.27, 0.23, 0.9)
                hint: qsTr("Leállítja a játékot és a Steamet ebben a CrossOver-palackban")
                onClicked: panel.stopRequested()
            }
        }
        // qmllint enable unqualified

        LaunchButton {
            objectName: "launchButton"
            Layout.leftMargin: stop.visible ? 0 : 8
            busy: panel.button.busy === true
            symbol: panel.button.symbol ?? ""
            text: panel.button.text ?? ""
            accessibleName: panel.button.accessibleName ?? ""
            fillOpacity: panel.button.fillOpacity ?? 1
            enabled: panel.button.enabled !== false
            onClicked: panel.launchRequested()
        }
    }
}
