import QtQuick

// One line of text that shrinks down to smallestPixelSize before it is cut.
// Smaller sizes are allowed only while the text does not fit at its own size:
// Qt's fit tries sizes on the way down, and each size costs a font engine of
// its own, also while a layout has not yet given the label its final width.
// The text's own implicit width is its width at its own size (a fit never
// changes it), so no second measurement is needed.
Text {
    id: label
    textFormat: Text.PlainText

    required property int smallestPixelSize

    maximumLineCount: 1
    elide: Text.ElideRight
    fontSizeMode: Text.HorizontalFit
    minimumPixelSize: width > 0 && implicitWidth > width ? smallestPixelSize : font.pixelSize
}
