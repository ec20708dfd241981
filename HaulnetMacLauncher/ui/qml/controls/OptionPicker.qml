import QtQuick
import Haulnet

// A picker over option rows ({text, value} maps from PickerRows): shows the
// texts verbatim and binds the value. `activated` reports the user's choice.
Pressable {
    id: picker
    property var model: []
    property int currentIndex: -1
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
    function select(value) {
        currentIndex = indexOfValue(value);
    }
    function choose(index) {
        list.active = false;
        if (index !== currentIndex) {
            currentIndex = index;
            activated(index);
        }
    }

    implicitWidth: 180
    implicitHeight: 32
    Accessible.role: Accessible.ComboBox
    Accessible.name: currentIndex >= 0 && currentIndex < model.length ? model[currentIndex].text : ""
    onClicked: list.active = !list.active
    Keys.onEscapePressed: list.active = false

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: Qt.rgba(1, 1, 1, picker.down || picker.opened ? 0.11 : 0.045)
        border.color: LauncherStyle.line
        border.width: 1
    }

    Text {
        anchors.fill: parent
        leftPadding: 12
        rightPadding: 30
        text: picker.Accessible.name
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
    // it closes it without choosing.
    Loader {
        id: list
        active: false
        sourceComponent: MouseArea {
            readonly property Item topLayer: picker.Window.contentItem
            readonly property point origin: picker.mapToItem(topLayer, 0, picker.height + 4)

            parent: topLayer
            anchors.fill: parent
            z: 1000
            onClicked: list.active = false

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
                        model: picker.model
                        delegate: Pressable {
                            id: row
                            required property var modelData
                            required property int index
                            readonly property bool highlighted: hovered || index === picker.currentIndex
                            width: rows.width
                            implicitHeight: 28
                            focusRadius: 0
                            text: modelData.text
                            onClicked: picker.choose(index)
                            Rectangle {
                                anchors.fill: parent
                                color: row.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                            }
                            Text {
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
