import QtQuick
import Haulnet

// A page that scrolls as a whole: its content column 30 in from every edge.
// The control that takes the keyboard focus is scrolled into view; a page of
// the window (`shell` and its `pageIndex` set) also shows the part of it
// that the window was asked to show (ContentViewModel.showOnPage).
Item {
    id: page
    default property alias content: column.data
    property ContentViewModel shell: null
    property int pageIndex: -1

    function showRequestedPart() {
        if (page.shell)
            keeper.showNamed(page.shell.takePart(page.pageIndex));
    }

    // A page made to show a part is made before the request comes (the
    // page switch makes it), so the request finds it here.
    Connections {
        target: page.shell
        function onPartRequested() {
            page.showRequestedPart();
        }
    }

    ScrollIntoView {
        id: keeper
        flickable: scroller
    }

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
