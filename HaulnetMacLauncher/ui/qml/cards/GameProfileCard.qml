import QtQuick
import Haulnet

// The current game's profile: its launch options and the two window
// options; every change lands in the game's stored profile.
Panel {
    id: card
    required property GameProfileView profile

    spacing: 12

    Row {
        spacing: 8
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "slider.horizontal.3"
            size: 14
            color: LauncherStyle.text
        }
        Label {
            heading: true
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("profiles.title")
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: LauncherStyle.text
        }
    }

    Label {
        textFormat: Text.PlainText
        objectName: "profileGame"
        text: card.profile.gameName
        font.pixelSize: 12
        color: LauncherStyle.amber
    }

    Label {
        textFormat: Text.PlainText
        width: parent.width
        text: qsTr("profiles.help")
        font.pixelSize: 11
        color: LauncherStyle.muted
        wrapMode: Text.WordWrap
    }

    Column {
        objectName: "profileControls"
        width: parent.width
        spacing: 12
        enabled: card.profile.enabled
        opacity: enabled ? 1 : 0.4

        CheckOption {
            objectName: "skipIntro"
            text: qsTr("profiles.skipIntro")
            checked: card.profile.skipIntro
            onToggled: checked => card.profile.skipIntro = checked
        }

        Row {
            spacing: 12
            Label {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("profiles.resolution")
                font.pixelSize: 11
                color: LauncherStyle.text
            }
            OptionPicker {
                objectName: "desktopSizePicker"
                label: qsTr("profiles.resolution")
                implicitWidth: 150
                model: card.profile.sizeOptions
                currentIndex: card.profile.sizeIndex
                onActivated: index => card.profile.chooseSize(index)
            }
        }

        CheckOption {
            objectName: "hideOnLaunch"
            text: qsTr("mac.hide")
            checked: card.profile.hideOnLaunch
            onToggled: checked => card.profile.hideOnLaunch = checked
        }

        CheckOption {
            objectName: "restoreOnExit"
            text: qsTr("mac.restore")
            checked: card.profile.restoreOnExit
            onToggled: checked => card.profile.restoreOnExit = checked
        }
    }

    Label {
        textFormat: Text.PlainText
        text: card.profile.backendCaption
        font.pixelSize: 11
        color: LauncherStyle.muted
    }
}
