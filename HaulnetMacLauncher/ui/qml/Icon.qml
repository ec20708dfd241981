import QtQuick
import QtQuick.Window
import Haulnet

// One of our monochrome symbols, tinted with `color`.
Image {
    id: icon
    property string symbol
    property color color: LauncherStyle.text
    property real size: 16

    width: size
    height: size
    fillMode: Image.PreserveAspectFit
    sourceSize: Qt.size(Math.ceil(size * Screen.devicePixelRatio), Math.ceil(size * Screen.devicePixelRatio))
    source: symbol.length > 0 ? Icons.source(symbol, color) : ""
}
