import QtQuick
import QtQuick.Controls

// A page that scrolls as a whole: its content column 30 in from every edge.
ScrollView {
    id: scroll
    default property alias content: column.data

    contentWidth: availableWidth
    contentHeight: column.implicitHeight + 60
    clip: true

    Column {
        id: column
        x: 30
        y: 30
        width: scroll.availableWidth - 60
        spacing: 20
        bottomPadding: 30
    }
}
