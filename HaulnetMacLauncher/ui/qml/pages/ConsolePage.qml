import QtQuick
import QtQuick.Layouts
import Haulnet

// The built-in console: the whole console text with follow, copy and clear,
// and a footer with the status line and, while a launch runs, the stop button.
ColumnLayout {
    id: page
    required property ContentViewModel shell
    required property ConsolePageModel consoleModel

    spacing: 20

    Heading {
        Layout.fillWidth: true
        shell: page.shell
        title: qsTr("Az indítás részletei.")
        subtitle: qsTr("A beépített konzol élő kimenete és a launcher üzenetei.")
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        Icon {
            symbol: "terminal"
            size: 13
            color: LauncherStyle.text
        }
        Label {
            textFormat: Text.PlainText
            text: page.consoleModel.sessionLabel
            font.pixelSize: 12
            font.weight: Font.Medium
            color: LauncherStyle.text
        }
        Item {
            Layout.fillWidth: true
        }
        CheckOption {
            text: qsTr("Követés")
            checked: page.shell.followLog
            onToggled: checked => page.shell.followLog = checked
        }
        QuietButton {
            text: qsTr("Másolás")
            symbol: "doc.on.doc"
            onClicked: page.shell.copyLog()
        }
        QuietButton {
            text: qsTr("Törlés")
            symbol: "trash"
            onClicked: page.shell.clearLog()
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.fillHeight: true
        radius: 14
        color: Qt.rgba(0, 0, 0, 0.18)
        border.color: LauncherStyle.line
        border.width: 1
        clip: true

        Flickable {
            id: scroller
            anchors.fill: parent
            anchors.margins: 1
            contentWidth: Math.max(width, log.implicitWidth + 36)
            contentHeight: log.implicitHeight + 36 + 1
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            // The end anchor lies 1 point below the text: scrolling it to the
            // bottom edge shows the newest line.
            function scrollToEnd() {
                contentY = Math.max(0, contentHeight - height);
            }

            TextBlock {
                id: log
                label: page.consoleModel.sessionLabel
                x: 18
                y: 18
                width: Math.max(implicitWidth, scroller.width - 36)
                readOnly: true
                selectByMouse: true
                persistentSelection: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.NoWrap
                font.family: LauncherStyle.monospaceFamily
                font.pixelSize: 11
                color: LauncherStyle.consoleText
                selectionColor: Qt.rgba(LauncherStyle.amber.r, LauncherStyle.amber.g, LauncherStyle.amber.b, 0.35)
                Component.onCompleted: page.consoleModel.document.attachTo(textDocument)
            }

            Label {
                textFormat: Text.PlainText
                x: 18
                y: 18
                visible: page.consoleModel.empty
                text: qsTr("Nincs naplóbejegyzés.")
                font.family: LauncherStyle.monospaceFamily
                font.pixelSize: 11
                color: LauncherStyle.consoleText
            }
        }

        ScrollBarLine {
            flickable: scroller
        }
        ScrollBarLine {
            flickable: scroller
            vertical: false
        }

        Connections {
            target: page.consoleModel
            function onScrollToEndRequested() {
                Qt.callLater(scroller.scrollToEnd); // qmllint disable
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        StatusDot {
            color: page.shell.statusColor
        }
        Label {
            textFormat: Text.PlainText
            text: page.consoleModel.statusText
            font.pixelSize: 11
            color: LauncherStyle.muted
        }
        Item {
            Layout.fillWidth: true
        }
        QuietButton {
            visible: page.consoleModel.running
            text: qsTr("Játék leállítása")
            symbol: "stop.fill"
            onClicked: page.shell.stopBottle()
        }
    }
}
