import QtQuick
import QtQuick.Layouts
import Haulnet

// One game's selection card: region tag and selection mark, the game's
// picture on its glow, the name, the installed mark and the selection word.
// The whole card is the button.
Pressable {
    id: card
    property string name
    property string regionTag
    property string selectionSymbol: "circle"
    property string installText
    property string selectionText
    property string accessibleValue
    property string accessibleHint
    property url artwork
    property color tint: LauncherStyle.amber
    property bool selected: false
    property bool installed: false

    focusRadius: 18
    // Held while a launch runs: the whole card dims.
    opacity: enabled ? 1 : 0.5
    implicitWidth: content.implicitWidth + 40
    implicitHeight: content.implicitHeight + 40
    Accessible.name: name
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.description: accessibleValue + ". " + accessibleHint

    Rectangle {
        anchors.fill: parent
        radius: 18
        gradient: Gradient {
            GradientStop {
                position: 0
                color: LauncherStyle.surface
            }
            GradientStop {
                position: 1
                color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, card.selected ? 0.085 : 0.025)
            }
        }
        border.width: card.selected ? 1.5 : 1
        border.color: card.selected ? Qt.rgba(LauncherStyle.amber.r, LauncherStyle.amber.g, LauncherStyle.amber.b, 0.8)
                                    : Qt.rgba(1, 1, 1, card.hovered ? 0.22 : 0.08)
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 20
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Text {
                textFormat: Text.PlainText
                text: card.regionTag
                font.family: LauncherStyle.monospaceFamily
                font.pixelSize: 10
                font.weight: Font.DemiBold
                font.letterSpacing: 1.4
                color: LauncherStyle.muted
            }
            Item {
                Layout.fillWidth: true
            }
            Icon {
                symbol: card.selectionSymbol
                size: 18
                color: card.selected ? LauncherStyle.amber : Qt.rgba(1, 1, 1, 0.18)
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 193

            // The game's colour glowing behind its picture, stronger while selected.
            Item {
                anchors.fill: parent
                clip: true
                Icon {
                    anchors.centerIn: parent
                    symbol: "card.glow"
                    size: 280
                    // A soft gradient: drawn at a quarter of its size and
                    // scaled up, no pixel of the card differs by more than
                    // one step in 255, and the start draws a sixteenth.
                    sourceSize.width: pixels / 4
                    sourceSize.height: pixels / 4
                    color: card.tint
                    opacity: card.selected ? 0.19 : 0.09
                }
            }

            // The picture is decoded once the window has drawn its first
            // frame: the start does not wait for it, nor share its cores.
            FirstFrame {
                id: firstFrame
            }

            Image {
                anchors.fill: parent
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                visible: String(card.artwork).length > 0
                source: firstFrame.shown ? card.artwork : ""
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
                asynchronous: true
            }

            Icon {
                anchors.centerIn: parent
                visible: String(card.artwork).length === 0
                symbol: "truck.box.fill"
                size: 193 - 70
                color: LauncherStyle.text
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 9
            spacing: 10

            ShrinkingLabel {
                Layout.fillWidth: true
                text: card.name
                font.pixelSize: 19
                font.weight: Font.DemiBold
                color: LauncherStyle.text
                smallestPixelSize: 16
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                StatusDot {
                    width: 5
                    height: 5
                    radius: 2.5
                    color: card.installed ? LauncherStyle.green : LauncherStyle.muted
                }
                Text {
                    textFormat: Text.PlainText
                    text: card.installText
                    font.pixelSize: 11
                    color: LauncherStyle.muted
                }
                Item {
                    Layout.fillWidth: true
                }
                Text {
                    textFormat: Text.PlainText
                    text: card.selectionText
                    font.pixelSize: 9
                    font.weight: Font.Bold
                    font.letterSpacing: 0.8
                    color: card.selected ? LauncherStyle.amber : LauncherStyle.muted
                }
            }
        }
    }
}
