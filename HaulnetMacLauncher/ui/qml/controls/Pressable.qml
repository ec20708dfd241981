import QtQuick
import Haulnet

// The base of our buttons: a plain item that is clicked with the mouse, or
// with Space or Return while it has the keyboard focus. It draws only the
// focus ring; the button built on it lays out its own look over `down` and
// `hovered`, and gives the ring its corner radius.
Item {
    id: control
    property string text
    property bool hoverEnabled: true
    property real focusRadius: 9
    readonly property bool down: pointer.pressed && pointer.containsMouse
    readonly property bool hovered: pointer.containsMouse
    signal clicked

    // An assistive client's press does what a click does, where a click
    // could: not on a control that is disabled (behind a sheet, held) or
    // hidden (its page went away). It returns at once and the click follows
    // on the next turn of the event loop, so a control that opens a modal
    // panel does not hold the client until the panel closes.
    function clickIfReachable() {
        if (control.enabled && control.visible)
            control.clicked();
    }

    activeFocusOnTab: enabled
    Accessible.role: Accessible.Button
    Accessible.name: text
    // Qt 6.4's linter takes Qt.callLater for a property that may not be a
    // method.
    // qmllint disable type
    Accessible.onPressAction: Qt.callLater(() => control.clickIfReachable())
    // qmllint enable type

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true;
            control.clicked();
        }
    }

    // Where the keyboard focus is: a ring in the accent colour just outside
    // the control, over whatever the control draws; made only while the
    // control has the focus. The Loader makes it in a context of its own,
    // from where it reaches the control by its id, which the linter cannot
    // follow into a component.
    // qmllint disable unqualified
    Loader {
        anchors.fill: parent
        anchors.margins: -3
        z: 1
        active: control.activeFocus
        sourceComponent: Rectangle {
            objectName: "focusRing"
            radius: control.focusRadius + 3
            color: "transparent"
            border.color: LauncherStyle.amber
            border.width: 2
        }
    }
    // qmllint enable unqualified

    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: control.hoverEnabled
        cursorShape: Qt.PointingHandCursor
        onClicked: control.clicked()
    }
}
