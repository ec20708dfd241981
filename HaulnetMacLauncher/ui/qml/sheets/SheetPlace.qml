import QtQuick
import Haulnet

// The place of one sheet of the main window: a modal card over the dimmed
// window, shown while `shown` is true. Its content (`sheet`) is made when the
// sheet appears and dropped when it goes. When the user dismisses it
// (Escape), `dismissedByUser` tells the owner, whose rules decide what
// follows; the sheet stays until `shown` turns false.
FocusScope {
    id: place
    property bool shown: false
    // False while the sheet must not be dismissed (a question is open).
    property bool dismissable: true
    property real padding: 32
    property color cardColor: LauncherStyle.surface
    property Component sheet
    signal dismissedByUser

    anchors.fill: parent
    z: 100
    visible: shown
    onShownChanged: {
        if (shown)
            forceActiveFocus();
    }
    Component.onCompleted: {
        if (shown)
            forceActiveFocus();
    }
    Keys.onEscapePressed: {
        if (place.dismissable)
            place.dismissedByUser();
    }

    // The dimmed window takes every click, wheel and hover: a modal sheet.
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.55)
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: body.width + 2 * place.padding
        height: body.height + 2 * place.padding
        radius: 18
        color: place.cardColor
        border.color: LauncherStyle.line
        border.width: 1

        Loader {
            id: body
            x: place.padding
            y: place.padding
            focus: true
            active: place.shown
            sourceComponent: place.sheet
        }
    }
}
