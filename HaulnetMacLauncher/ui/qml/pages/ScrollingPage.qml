import QtQuick
import Haulnet

// A page that scrolls as a whole: its content column 30 in from every edge.
Item {
    id: page
    default property alias content: column.data

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 60
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: 30
            y: 30
            width: scroller.width - 60
            spacing: 20
            bottomPadding: 30
        }
    }

    ScrollBarLine {
        flickable: scroller
    }
}
