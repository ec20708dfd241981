import QtQuick
import Haulnet

// A picker over option rows ({text, value} maps from PickerRows): shows the
// texts verbatim and binds the value. `activated` reports the user's choice;
// the picker never sets `currentIndex` itself, so the owner's binding stays
// and the owner's value decides what it shows, however that value changes.
Pressable {
    id: picker
    property var model: []
    property int currentIndex: -1
    // What the picker chooses, as its form names it: the picker's
    // accessible name, and the name of its open list.
    property string label
    readonly property string currentText: currentIndex >= 0 && currentIndex < model.length ? model[currentIndex].text : ""
    readonly property var currentOption: currentIndex >= 0 && currentIndex < model.length ? model[currentIndex].value : undefined
    readonly property bool opened: list.active
    signal activated(int index)

    function indexOfValue(value) {
        for (let i = 0; i < model.length; ++i) {
            if (model[i].value === value)
                return i;
        }
        return -1;
    }
    function choose(index) {
        close();
        if (index !== currentIndex)
            activated(index);
    }
    function open() {
        list.focusBefore = picker.Window.activeFocusItem;
        list.active = true;
    }
    // The keyboard focus goes back where it was when the list opened, unless
    // it has moved elsewhere meanwhile (a sheet took it).
    function close() {
        if (!list.active)
            return;
        const before = list.focusBefore;
        const hadFocus = list.holdsFocus;
        list.active = false;
        list.focusBefore = null;
        list.holdsFocus = false;
        if (hadFocus && before && before.visible && before.enabled)
            before.forceActiveFocus();
    }

    implicitWidth: 180
    implicitHeight: 32
    Accessible.role: Accessible.ComboBox
    Accessible.name: label
    onClicked: picker.opened ? picker.close() : picker.open()
    // The open list goes with its picker: hidden (its page left), held (a
    // sheet in front, a launch) or out of the window. (Its layer hides
    // itself too, for a picker whose view is being dropped, where these
    // handlers no longer run, and for a picker that moved.)
    onVisibleChanged: {
        if (!visible)
            close();
    }
    onEnabledChanged: {
        if (!enabled)
            close();
    }
    Window.onWindowChanged: close()

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: Qt.rgba(1, 1, 1, picker.down || picker.opened ? 0.11 : 0.045)
        border.color: LauncherStyle.line
        border.width: 1
    }

    // The option shown: a screen reader finds it below the picker.
    Label {
        textFormat: Text.PlainText
        anchors.fill: parent
        leftPadding: 12
        rightPadding: 30
        text: picker.currentText
        font.pixelSize: 12
        color: LauncherStyle.text
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    Icon {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        symbol: "chevron.down"
        size: 12
        color: LauncherStyle.muted
    }

    // The Loader of Qt 6.4 makes its item in a context of its own, where a
    // bound component refuses to be made ("outside its creation context"),
    // so this file's components are not bound and reach its ids unqualified.
    // qmllint disable unqualified
    // The open list lies in the window's top layer; a click anywhere beside
    // it closes it without choosing. It holds the keyboard focus while open,
    // however it was opened: Escape closes it and goes nowhere else, the
    // arrow keys and Tab move between its rows, Space or Return chooses.
    Loader {
        id: list
        property Item focusBefore: null
        property bool holdsFocus: false
        active: false
        sourceComponent: PickerLayer {
            readonly property Item topLayer: picker.Window.contentItem
            readonly property point origin: picker.mapToItem(topLayer, 0, picker.height + 4)
            property int focusedRow: 0

            objectName: "pickerList"
            Accessible.role: Accessible.List
            Accessible.name: picker.label

            function focusRow(index) {
                if (rowItems.count === 0) {
                    forceActiveFocus();
                    return;
                }
                focusedRow = (index + rowItems.count) % rowItems.count;
                rowItems.itemAt(focusedRow).forceActiveFocus();
            }

            owner: picker
            parent: topLayer
            anchors.fill: parent
            z: 1000
            onActiveFocusChanged: list.holdsFocus = activeFocus
            // The layer hides itself when its picker moves (the page
            // scrolled) or goes: the list is closed then, not left behind.
            onVisibleChanged: {
                if (!visible)
                    picker.close();
            }
            Component.onCompleted: focusRow(Math.max(0, picker.currentIndex))
            Keys.onPressed: event => {
                const back = event.key === Qt.Key_Up || event.key === Qt.Key_Backtab
                           || (event.key === Qt.Key_Tab && (event.modifiers & Qt.ShiftModifier));
                const on = event.key === Qt.Key_Down || event.key === Qt.Key_Tab;
                if (event.key === Qt.Key_Escape)
                    picker.close();
                else if (back)
                    focusRow(focusedRow - 1);
                else if (on)
                    focusRow(focusedRow + 1);
                else
                    return;
                event.accepted = true;
            }

            MouseArea {
                anchors.fill: parent
                onClicked: picker.close()
            }

            Rectangle {
                x: parent.origin.x
                y: Math.min(parent.origin.y, parent.height - height - 4)
                width: picker.width
                height: rows.implicitHeight + 8
                radius: 9
                color: LauncherStyle.surface
                border.color: LauncherStyle.line

                Column {
                    id: rows
                    x: 0
                    y: 4
                    width: parent.width
                    Repeater {
                        id: rowItems
                        model: picker.model
                        delegate: Pressable {
                            id: row
                            required property var modelData
                            required property int index
                            readonly property bool highlighted: hovered || index === picker.currentIndex
                            width: rows.width
                            implicitHeight: 28
                            focusRadius: 0
                            activeFocusOnTab: false
                            text: modelData.text
                            Accessible.role: Accessible.ListItem
                            Accessible.selectable: true
                            Accessible.selected: index === picker.currentIndex
                            onClicked: picker.choose(index)
                            Rectangle {
                                anchors.fill: parent
                                color: row.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.fill: parent
                                leftPadding: 12
                                verticalAlignment: Text.AlignVCenter
                                text: row.text
                                font.pixelSize: 12
                                color: row.highlighted ? LauncherStyle.amber : LauncherStyle.text
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
