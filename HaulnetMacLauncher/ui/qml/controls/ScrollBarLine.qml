import QtQuick

// A thin scroll bar along one edge of `flickable`: shown only while there is
// more to see than fits; its thumb can be dragged.
Item {
    id: bar
    required property Flickable flickable
    property bool vertical: true

    readonly property real visibleFraction: vertical ? flickable.visibleArea.heightRatio : flickable.visibleArea.widthRatio
    readonly property real position: vertical ? flickable.visibleArea.yPosition : flickable.visibleArea.xPosition
    readonly property real length: vertical ? height : width

    visible: visibleFraction < 1
    x: vertical ? flickable.x + flickable.width - width : flickable.x
    y: vertical ? flickable.y : flickable.y + flickable.height - height
    width: vertical ? 10 : flickable.width - 10
    height: vertical ? flickable.height - 10 : 10

    Rectangle {
        id: thumb
        readonly property real span: Math.max(24, bar.visibleFraction * bar.length)
        // How far along the bar the thumb sits.
        readonly property real offset: Math.max(0, Math.min(bar.position, 1 - bar.visibleFraction)) * (bar.length - span) / Math.max(1e-9, 1 - bar.visibleFraction)
        x: bar.vertical ? 3 : offset
        y: bar.vertical ? offset : 3
        width: bar.vertical ? 4 : span
        height: bar.vertical ? span : 4
        radius: 2
        color: Qt.rgba(1, 1, 1, drag.pressed ? 0.4 : drag.containsMouse ? 0.3 : 0.18)
    }

    MouseArea {
        id: drag
        anchors.fill: parent
        hoverEnabled: true
        property real grabOffset: 0
        function scrollTo(along) {
            const flick = bar.flickable;
            const range = bar.vertical ? flick.contentHeight - flick.height : flick.contentWidth - flick.width;
            const travel = bar.length - thumb.span;
            const fraction = travel > 0 ? Math.max(0, Math.min(1, (along - grabOffset) / travel)) : 0;
            if (bar.vertical)
                flick.contentY = fraction * range;
            else
                flick.contentX = fraction * range;
        }
        onPressed: mouse => {
            const along = bar.vertical ? mouse.y : mouse.x;
            const start = thumb.offset;
            // Grabbing the thumb keeps its spot under the pointer; a click
            // beside it centres the thumb there.
            grabOffset = along >= start && along <= start + thumb.span ? along - start : thumb.span / 2;
            scrollTo(along);
        }
        onPositionChanged: mouse => {
            if (pressed)
                scrollTo(bar.vertical ? mouse.y : mouse.x);
        }
    }
}
