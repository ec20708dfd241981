import QtQuick
import QtQuick.Window

// The launcher's one window. Its content arrives with the main window view.
Window {
    id: window
    width: 1120
    height: 820
    visible: true
    title: "Haulnet Mac Launcher"
    color: "#15171c"
}
