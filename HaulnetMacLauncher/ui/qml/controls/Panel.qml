import QtQuick
import Haulnet

// The card container: content 22 in from every edge, spanning the column's
// width, on the surface colour with a hairline outline.
Rectangle {
    id: panel
    default property alias content: body.data
    property alias spacing: body.spacing

    implicitWidth: body.implicitWidth + 44
    implicitHeight: body.implicitHeight + 44
    radius: 18
    color: LauncherStyle.surface
    border.color: LauncherStyle.line
    border.width: 1

    Column {
        id: body
        x: 22
        y: 22
        width: panel.width - 44
    }
}
