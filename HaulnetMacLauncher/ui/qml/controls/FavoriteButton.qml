import QtQuick
import Haulnet

// The star that adds a server to the favourites or takes it out; `hint`
// says which, with the server's name, as its hover hint and accessible name.
Pressable {
    id: star
    property bool favorite: false
    property string symbol: "star"
    property alias hint: hint.text

    implicitWidth: 22
    implicitHeight: 22
    focusRadius: 6
    text: hint.text

    Icon {
        anchors.centerIn: parent
        symbol: star.symbol
        size: 14
        color: LauncherStyle.amber
        opacity: star.down ? 0.6 : 1
    }

    HoverHint {
        id: hint
        target: star
        shown: star.hovered
    }
}
