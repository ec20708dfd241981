import QtQuick
import QtQuick.Layouts
import Haulnet

// The one-line result of the game-version check: shield, state and versions,
// from a badge map (CompatibilityBadge::toMap); empty before a result.
RowLayout {
    id: line
    property var badge: ({})
    readonly property color tint: line.badge.color ?? LauncherStyle.amber

    spacing: 10

    Icon {
        symbol: line.badge.symbol ?? "exclamationmark.shield"
        size: 13
        color: line.tint
    }
    Label {
        textFormat: Text.PlainText
        text: line.badge.text ?? ""
        font.pixelSize: 11
        color: line.tint
    }
    Item {
        Layout.fillWidth: true
    }
    Label {
        textFormat: Text.PlainText
        text: line.badge.versions ?? ""
        font.pixelSize: 11
        color: line.tint
    }
}
