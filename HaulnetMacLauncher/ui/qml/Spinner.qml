import QtQuick
import Haulnet

// A small progress spinner in one colour: a three-quarter arc that turns.
Item {
    id: spinner
    property color color: LauncherStyle.text
    property real size: 14

    implicitWidth: size
    implicitHeight: size

    Canvas {
        id: arc
        anchors.fill: parent
        onPaint: {
            const context = getContext("2d");
            context.reset();
            context.lineWidth = Math.max(1.5, spinner.size / 8);
            context.lineCap = "round";
            context.strokeStyle = spinner.color;
            context.beginPath();
            const radius = (Math.min(width, height) - context.lineWidth) / 2;
            context.arc(width / 2, height / 2, radius, 0, Math.PI * 1.5);
            context.stroke();
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.visible
        }
    }

    onColorChanged: arc.requestPaint()
}
