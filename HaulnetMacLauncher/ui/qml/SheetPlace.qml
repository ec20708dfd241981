import QtQuick
import QtQuick.Controls
import Haulnet

// The place of one sheet of the main window: a modal card over the dimmed
// window, shown while `shown` is true. When the user dismisses it (Escape),
// `dismissedByUser` tells the owner, whose rules decide what follows.
Popup {
    id: sheet
    property bool shown: false
    signal dismissedByUser

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 32
    closePolicy: Popup.CloseOnEscape

    function follow() {
        if (shown && !opened)
            open();
        else if (!shown && (opened || visible))
            close();
    }

    onShownChanged: follow()
    Component.onCompleted: follow()
    onClosed: {
        if (shown)
            dismissedByUser();
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.55)
    }

    background: Rectangle {
        radius: 18
        color: LauncherStyle.surface
        border.color: LauncherStyle.line
        border.width: 1
    }
}
