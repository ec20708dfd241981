import QtQuick
import Haulnet

// One of our monochrome symbols, tinted with `color`.
Image {
    id: icon
    property string symbol
    property color color: LauncherStyle.text
    property real size: 16

    // Drawn at the screen's pixel density.
    readonly property int pixels: Math.ceil(size * Screen.devicePixelRatio)

    width: size
    height: size
    fillMode: Image.PreserveAspectFit
    sourceSize.width: pixels
    sourceSize.height: pixels
    // Drawn only once it shows (`visible` is false inside a hidden parent too):
    // the start draws no symbol for a hidden button, card or page.
    source: visible && symbol.length > 0 ? Icons.source(symbol, color) : ""
}
