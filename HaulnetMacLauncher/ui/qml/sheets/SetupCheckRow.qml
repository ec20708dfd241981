import QtQuick
import QtQuick.Layouts
import Haulnet

// One readiness row of the setup: its state's symbol, the title, and the
// detail at the far end. `entry` is one of SetupWizardModel's check maps.
RowLayout {
    id: row
    property var entry: ({})

    spacing: 8

    Icon {
        symbol: row.entry.symbol ?? ""
        color: row.entry.color ?? LauncherStyle.muted
        size: 14
    }
    Label {
        textFormat: Text.PlainText
        text: row.entry.title ?? ""
        font.pixelSize: 13
        color: LauncherStyle.text
    }
    Item {
        Layout.fillWidth: true
    }
    Label {
        textFormat: Text.PlainText
        Layout.maximumWidth: row.width / 2
        text: row.entry.detail ?? ""
        font.pixelSize: 10
        color: LauncherStyle.muted
        elide: Text.ElideRight
    }
}
