import QtQuick
import QtQuick.Controls
import Haulnet

// A picker over option rows ({text, value} maps from PickerRows): shows the
// texts verbatim and binds the value.
ComboBox {
    id: picker
    property var currentOption: currentIndex >= 0 && model ? model[currentIndex].value : undefined

    textRole: "text"
    valueRole: "value"
    font.pixelSize: 12
    implicitHeight: 32

    function select(value) {
        currentIndex = indexOfValue(value);
    }

    contentItem: Text {
        leftPadding: 12
        rightPadding: picker.indicator.width + 8
        text: picker.displayText
        font: picker.font
        color: LauncherStyle.text
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: 9
        color: Qt.rgba(1, 1, 1, picker.down ? 0.11 : 0.045)
        border.color: LauncherStyle.line
        border.width: 1
    }

    popup.background: Rectangle {
        radius: 9
        color: LauncherStyle.surface
        border.color: LauncherStyle.line
    }

    delegate: ItemDelegate {
        required property var modelData
        required property int index
        width: picker.width
        highlighted: picker.highlightedIndex === index
        contentItem: Text {
            text: modelData.text
            font: picker.font
            color: highlighted ? LauncherStyle.amber : LauncherStyle.text
        }
        background: Rectangle {
            color: highlighted ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
        }
    }
}
