import QtQuick
import QtQuick.Layouts
import Haulnet

// The content of a small question: a title, a message, a cancel button and
// the button that goes on (in red when it destroys something). Return
// presses the default button, as the desktop's alerts do: the one that goes
// on, or Cancel where going on destroys something. A button that has the
// keyboard focus takes Return itself.
ColumnLayout {
    id: alert
    property string title
    property string message
    property string cancelText
    property string confirmText
    property bool destructive: false
    signal cancelled
    signal confirmed

    function pressDefault() {
        if (alert.destructive)
            alert.cancelled();
        else
            alert.confirmed();
    }

    implicitWidth: 340
    spacing: 14
    focus: true
    Accessible.role: Accessible.AlertMessage
    Accessible.name: alert.title
    Accessible.description: alert.message
    Keys.onReturnPressed: alert.pressDefault()
    Keys.onEnterPressed: alert.pressDefault()

    Label {
        heading: true
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: alert.title
        font.pixelSize: 15
        font.weight: Font.Bold
        color: LauncherStyle.text
        wrapMode: Text.WordWrap
    }
    Label {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: alert.message
        font.pixelSize: 12
        color: LauncherStyle.muted
        wrapMode: Text.WordWrap
    }
    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 4
        spacing: 8
        Item {
            Layout.fillWidth: true
        }
        QuietButton {
            text: alert.cancelText
            onClicked: alert.cancelled()
        }
        QuietButton {
            objectName: "alertConfirm"
            text: alert.confirmText
            textColor: alert.destructive ? Qt.rgba(1, 0.42, 0.4, 1) : LauncherStyle.amber
            onClicked: alert.confirmed()
        }
    }
}
