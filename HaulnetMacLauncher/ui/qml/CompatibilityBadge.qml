import QtQuick
import QtQuick.Layouts
import Haulnet

// The one-line result of the game-version check: shield, state and versions.
RowLayout {
    id: badge
    property string symbol: "exclamationmark.shield"
    property string text
    property string versions
    property color color: LauncherStyle.amber

    spacing: 10

    Icon {
        symbol: badge.symbol
        size: 13
        color: badge.color
    }
    Text {
        text: badge.text
        font.pixelSize: 11
        color: badge.color
    }
    Item {
        Layout.fillWidth: true
    }
    Text {
        text: badge.versions
        font.pixelSize: 11
        color: badge.color
    }
}
