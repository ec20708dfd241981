import QtQuick
import Haulnet

// One of our symbols in amber on a faint amber tile: the mark at the head of
// a sheet, and the brand mark of the sidebar.
Rectangle {
    id: tile
    property string symbol
    property real symbolSize: 25
    property real tintOpacity: 0.1

    implicitWidth: 60
    implicitHeight: 60
    radius: 18
    color: Qt.rgba(LauncherStyle.amber.r, LauncherStyle.amber.g, LauncherStyle.amber.b, tile.tintOpacity)

    Icon {
        anchors.centerIn: parent
        symbol: tile.symbol
        size: tile.symbolSize
        color: LauncherStyle.amber
    }
}
