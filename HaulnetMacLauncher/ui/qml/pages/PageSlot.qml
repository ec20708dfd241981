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
    // The page's name, as its sidebar entry reads.
    property string title

    // The page shown has the keyboard once it is switched to (unless a sheet
    // in front holds it); a hidden page takes no key, click or action.
    function takeFocus() {
        if (slot.current && slot.enabled)
            slot.forceActiveFocus();
    }

    visible: current
    enabled: current
    active: current || visited
    Accessible.role: Accessible.Pane
    Accessible.name: title
    onCurrentChanged: {
        // Shown and enabled here, before it takes the focus, whichever of
        // the bindings above runs first.
        visible = current;
        enabled = current;
        if (current) {
            visited = true;
            takeFocus();
        }
    }
}
