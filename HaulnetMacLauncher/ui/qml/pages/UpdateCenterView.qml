import QtQuick
import Haulnet

// The update page: the version and release channel, where the update cycle
// stands, the maintenance card and the newest release notes.
ScrollingPage {
    id: page
    required property UpdateCenterModel updates

    Component.onCompleted: page.updates.loadReleaseNotes()

    Label {
        heading: true
        textFormat: Text.PlainText
        text: qsTr("center.title")
        font.pixelSize: 22
        font.weight: Font.Bold
        color: LauncherStyle.text
    }

    Label {
        textFormat: Text.PlainText
        objectName: "versionLine"
        text: page.updates.versionLine
        font.pixelSize: 13
        color: LauncherStyle.text
    }

    Label {
        textFormat: Text.PlainText
        objectName: "updatePhase"
        width: parent.width
        text: page.updates.phase
        font.pixelSize: 13
        font.weight: Font.Medium
        color: LauncherStyle.amber
        wrapMode: Text.WordWrap
    }

    Label {
        textFormat: Text.PlainText
        width: parent.width
        visible: page.updates.available.length > 0
        text: page.updates.available
        font.pixelSize: 13
        color: LauncherStyle.text
        wrapMode: Text.WordWrap
    }

    Label {
        textFormat: Text.PlainText
        width: parent.width
        text: qsTr("center.progress.help")
        font.pixelSize: 11
        color: LauncherStyle.muted
        wrapMode: Text.WordWrap
    }

    MaintenanceView {
        width: parent.width
        updates: page.updates
    }

    ReleaseNotesCard {
        width: parent.width
        updates: page.updates
    }
}
