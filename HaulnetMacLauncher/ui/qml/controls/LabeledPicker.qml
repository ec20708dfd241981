import QtQuick
import Haulnet

// A picker over option rows with its label in front of it. The picker shows
// the owner's `index` again after each choice, so the owner's value decides.
// `pickerName` names the picker itself, which is what a user opens. The
// pickers of a form line up when their labels share one `labelWidth`.
Row {
    id: labeled
    property alias pickerName: picker.objectName
    property string label
    property var options: []
    property int index: -1
    property real pickerWidth: 300
    readonly property real labelImplicitWidth: caption.implicitWidth
    property real labelWidth: labelImplicitWidth
    signal chosen(int index)

    spacing: 12

    Text {
        id: caption
        textFormat: Text.PlainText
        anchors.verticalCenter: parent.verticalCenter
        width: labeled.labelWidth
        text: labeled.label
        font.pixelSize: 12
        color: LauncherStyle.text
    }
    OptionPicker {
        id: picker
        label: labeled.label
        width: labeled.pickerWidth
        model: labeled.options
        currentIndex: labeled.index
        onActivated: index => labeled.chosen(index)
    }
}
