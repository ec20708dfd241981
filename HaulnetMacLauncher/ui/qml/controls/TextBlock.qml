import QtQuick

// A block of text the user reads and selects, or edits unless `readOnly`:
// a screen reader is given it as editable text named by `label`, with its
// content as the value, read-only where it cannot be changed. It has the
// accessible focus whenever it has the keyboard. Its `links` ({"text",
// "href", "start", "end"}) are reached with Tab, one after the other, the
// one reached shown selected; Return opens it as a click does.
TextEdit {
    id: block
    property string label
    property var links: []
    property int linkIndex: -1

    function showLink(index) {
        block.linkIndex = index;
        block.select(block.links[index].start, block.links[index].end);
    }

    textFormat: TextEdit.PlainText
    activeFocusOnTab: links.length > 0
    // A click opens a link without taking the keyboard, so the link the
    // keyboard would reach is not selected under the pointer.
    activeFocusOnPress: links.length === 0
    Accessible.role: Accessible.EditableText
    Accessible.name: label
    Accessible.readOnly: readOnly
    Accessible.multiLine: lineCount > 1
    onActiveFocusChanged: {
        if (activeFocus && links.length > 0) {
            showLink(0);
        } else if (!activeFocus && linkIndex >= 0) {
            linkIndex = -1;
            deselect();
        }
    }
    Keys.onPressed: event => {
        if (block.linkIndex < 0)
            return;
        const back = event.key === Qt.Key_Backtab || (event.key === Qt.Key_Tab && (event.modifiers & Qt.ShiftModifier));
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
            block.linkActivated(block.links[block.linkIndex].href);
        else if (back && block.linkIndex > 0)
            block.showLink(block.linkIndex - 1);
        else if (!back && event.key === Qt.Key_Tab && block.linkIndex < block.links.length - 1)
            block.showLink(block.linkIndex + 1);
        else
            return;
        event.accepted = true;
    }
}
