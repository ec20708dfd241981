import QtQuick
import Haulnet

// The place of one sheet of the main window: a modal card over the dimmed
// window, shown while `shown` is true. Its content is made when the sheet
// appears and dropped when it goes: the view of this module named by `view`
// with `properties` (see ViewLoader), or else `sheet`. The dimmed window and
// the card are made only while shown too, so a start makes none of them.
// When the user dismisses the sheet (Escape), `dismissedByUser` tells the
// owner, whose rules decide what follows; the sheet stays until `shown`
// turns false. The window's places share one `stack`: the sheet shown last
// is in front, drawn over the others and holding the keyboard. While
// another sheet stands over it (`covered`), the sheet takes no key, click or
// focus, and it takes the focus back when that one goes.
FocusScope {
    id: place
    property bool shown: false
    // False while the sheet must not be dismissed (a question is open).
    property bool dismissable: true
    required property SheetStack stack
    readonly property bool covered: shown && stack.front !== place
    property real padding: 32
    property color cardColor: LauncherStyle.surface
    property string view
    property var properties: ({})
    property Component sheet
    signal dismissedByUser

    objectName: "sheetPlace"
    anchors.fill: parent
    z: 100
    visible: shown
    onShownChanged: {
        if (shown) {
            stack.raise(place);
            forceActiveFocus();
        } else {
            stack.remove(place);
        }
    }
    onCoveredChanged: {
        if (shown && !covered)
            forceActiveFocus();
    }
    Component.onCompleted: {
        if (shown) {
            stack.raise(place);
            forceActiveFocus();
        }
    }
    Keys.onEscapePressed: {
        if (place.dismissable)
            place.dismissedByUser();
    }

    Loader {
        anchors.fill: parent
        focus: true
        enabled: !place.covered
        active: place.shown
        sourceComponent: frame
    }

    // The Loader of Qt 6.4 makes its item in a context of its own, where a
    // bound component refuses to be made, so this component is not bound
    // and reaches the place's id unqualified.
    // qmllint disable unqualified
    Component {
        id: frame

        Item {
            // The dimmed window takes every click, wheel and hover: a modal sheet.
            Rectangle {
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, 0.55)
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.AllButtons
                    onWheel: wheel => wheel.accepted = true
                }
            }

            Rectangle {
                anchors.centerIn: parent
                width: body.width + 2 * place.padding
                height: body.height + 2 * place.padding
                radius: 18
                color: place.cardColor
                border.color: LauncherStyle.line
                border.width: 1

                ViewLoader {
                    id: body
                    x: place.padding
                    y: place.padding
                    focus: true
                    view: place.view
                    properties: place.properties
                    sourceComponent: place.sheet
                    // The sheet itself (the dialog a screen reader
                    // announces) has the keyboard when it opens.
                    onLoaded: {
                        const shown = item as Item;
                        if (shown)
                            shown.focus = true;
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
