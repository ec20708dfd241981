import QtQuick
import Haulnet

// The base of our buttons: a plain item that is clicked with the mouse, or
// with Space or Return while it has the keyboard focus. It draws nothing; the
// button built on it lays out its own look over `down` and `hovered`.
Item {
    id: control
    property string text
    property bool hoverEnabled: true
    readonly property bool down: pointer.pressed && pointer.containsMouse
    readonly property bool hovered: pointer.containsMouse
    signal clicked

    activeFocusOnTab: enabled
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: control.clicked()

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true;
            control.clicked();
        }
    }

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: control.hoverEnabled
        cursorShape: Qt.PointingHandCursor
        onClicked: control.clicked()
    }
}
