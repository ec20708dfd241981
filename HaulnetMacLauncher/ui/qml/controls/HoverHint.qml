import QtQuick
import Haulnet

// A short hint over `target` while the pointer rests on it. It is made only
// when needed and sits in the window's top layer, so no clipping page hides it.
Loader {
    id: hint
    required property Item target
    // Whose accessible description the hint is: a screen reader tells what
    // the pointer would show.
    property Item describes: target
    property string text
    property bool shown: false

    active: false
    onShownChanged: {
        if (shown)
            delay.restart();
        else {
            delay.stop();
            active = false;
        }
    }

    Binding {
        target: hint.describes.Accessible
        property: "description"
        value: hint.text
        when: hint.text.length > 0
    }

    Timer {
        id: delay
        interval: 600
        onTriggered: hint.active = hint.shown && hint.text.length > 0
    }

    // The Loader of Qt 6.4 makes its item in a context of its own, where a
    // bound component refuses to be made ("outside its creation context"),
    // so this file's components are not bound and reach its ids unqualified.
    // qmllint disable unqualified
    sourceComponent: Rectangle {
        readonly property Item topLayer: hint.target.Window.contentItem
        readonly property point anchorPoint: hint.target.mapToItem(topLayer, hint.target.width / 2, 0)

        parent: topLayer
        z: 1000
        x: Math.max(4, Math.min(anchorPoint.x - width / 2, topLayer.width - width - 4))
        y: anchorPoint.y - height - 6
        width: label.implicitWidth + 16
        height: label.implicitHeight + 10
        radius: 6
        color: LauncherStyle.surface
        border.color: LauncherStyle.line
        border.width: 1

        Text {
            id: label
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: hint.text
            font.pixelSize: 11
            color: LauncherStyle.text
        }
    }
    // qmllint enable unqualified
}
