import QtQuick
import Haulnet

// A small check box with its label. `toggled` reports the user's change; the
// owner binds `checked` to its model.
Pressable {
    id: option
    property bool checked: false
    signal toggled(bool checked)

    focusRadius: 4
    implicitWidth: box.width + 6 + label.implicitWidth
    implicitHeight: Math.max(box.height, label.implicitHeight)
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    // A toggle asks the owner, as a click does; without it Qt would flip
    // `checked` itself, past the owner's model.
    // qmllint disable type
    Accessible.onToggleAction: Qt.callLater(() => option.clickIfReachable())
    // qmllint enable type
    onClicked: toggled(!checked)

    Rectangle {
        id: box
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        radius: 4
        color: option.checked ? LauncherStyle.amber : Qt.rgba(1, 1, 1, 0.06)
        border.color: option.checked ? LauncherStyle.amber : LauncherStyle.line
        Icon {
            anchors.centerIn: parent
            visible: option.checked
            symbol: "checkmark"
            size: 10
            color: LauncherStyle.background
        }
    }

    Text {
        id: label
        textFormat: Text.PlainText
        anchors.left: box.right
        anchors.leftMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        text: option.text
        font.pixelSize: 11
        color: LauncherStyle.text
    }
}
