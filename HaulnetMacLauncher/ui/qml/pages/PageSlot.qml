import QtQuick
import Haulnet

// The place of one page in the window's page area: the page is made the
// first time it is shown and kept from then on (its scroll position, the
// console's text), so a start makes only the page in front. The page is
// `sourceComponent`, or the view of this module named by `view` with
// `properties` (see ViewLoader), whose types a start then does not read.
ViewLoader {
    id: slot
    required property int page
    property int currentPage: 0
    readonly property bool current: page === currentPage
    property bool visited: false

    visible: current
    active: current || visited
    onCurrentChanged: {
        if (current)
            visited = true;
    }
}
