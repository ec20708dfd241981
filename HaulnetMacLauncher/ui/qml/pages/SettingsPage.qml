pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Haulnet

// The settings page: the tools, assistance, profile and transfer cards, then
// the interface language, the game and where it lives, and the readiness
// list with its buttons.
ColumnLayout {
    id: page
    required property ContentViewModel shell
    required property SettingsViews settings
    required property GamesViews games
    required property ReportsViews reports
    readonly property SettingsPageModel model: settings.page
    readonly property var texts: model.texts

    spacing: 20

    Heading {
        Layout.fillWidth: true
        shell: page.shell
        title: page.texts.title
        subtitle: page.texts.subtitle
    }

    SetupSupportView {
        Layout.fillWidth: true
        tools: page.reports.tools
    }

    AssistanceCard {
        objectName: "settingsAssistanceCard"
        Layout.fillWidth: true
        games: page.games
    }

    GameProfileCard {
        Layout.fillWidth: true
        profile: page.settings.profile
    }

    SettingsTransferCard {
        Layout.fillWidth: true
        transfer: page.settings.transfer
    }

    Panel {
        objectName: "languagePanel"
        Layout.fillWidth: true
        spacing: 12

        RowLayout {
            width: parent.width
            spacing: 8
            Icon {
                symbol: "globe"
                size: 16
                color: LauncherStyle.text
            }
            Label {
                heading: true
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: page.texts.language
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: LauncherStyle.text
                elide: Text.ElideRight
            }
            OptionPicker {
                objectName: "appLanguagePicker"
                Layout.preferredWidth: 190
                label: page.texts.languagePicker
                model: page.model.languageOptions
                currentIndex: page.model.languageIndex
                onActivated: index => page.model.chooseLanguage(index)
            }
        }
        Label {
            textFormat: Text.PlainText
            width: parent.width
            text: page.texts.languageHelp
            font.pixelSize: 12
            color: LauncherStyle.muted
            wrapMode: Text.WordWrap
        }
        Label {
            textFormat: Text.PlainText
            width: parent.width
            text: page.texts.languageNote
            font.pixelSize: 11
            color: LauncherStyle.muted
            wrapMode: Text.WordWrap
        }
    }

    Panel {
        objectName: "locationPanel"
        Layout.fillWidth: true

        Column {
            objectName: "locationControls"
            width: parent.width
            spacing: 20
            enabled: page.model.locationEnabled

            Label {
                heading: true
                textFormat: Text.PlainText
                text: page.texts.location
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: LauncherStyle.text
            }

            RowLayout {
                width: parent.width
                spacing: 10
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: page.texts.game
                    font.pixelSize: 12
                    color: LauncherStyle.muted
                    elide: Text.ElideRight
                }
                OptionPicker {
                    objectName: "gamePicker"
                    Layout.preferredWidth: 235
                    opacity: enabled ? 1 : 0.4
                    label: page.texts.gamePicker
                    model: page.model.gameOptions
                    currentIndex: page.model.gameIndex
                    onActivated: index => page.model.chooseGame(index)
                }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: LauncherStyle.line
            }

            RowLayout {
                width: parent.width
                spacing: 10
                Column {
                    Layout.fillWidth: true
                    spacing: 5
                    Label {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: page.texts.bottle
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: LauncherStyle.text
                        elide: Text.ElideRight
                    }
                    Label {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: page.texts.bottleHelp
                        font.pixelSize: 11
                        color: LauncherStyle.muted
                        wrapMode: Text.WordWrap
                    }
                }
                OptionPicker {
                    objectName: "bottlePicker"
                    Layout.preferredWidth: 150
                    opacity: enabled ? 1 : 0.4
                    label: page.texts.bottlePicker
                    model: page.model.bottleOptions
                    currentIndex: page.model.bottleIndex
                    onActivated: index => page.model.chooseBottleOption(index)
                }
                QuietButton {
                    objectName: "chooseBottle"
                    text: page.texts.browse
                    // Named by what it chooses: the page has two of them.
                    Accessible.name: page.texts.bottle
                    Accessible.description: text
                    onClicked: page.model.chooseBottle()
                }
            }

            // Where the folder was chosen, why it was not taken.
            Text {
                objectName: "bottleRefusal"
                textFormat: Text.PlainText
                width: parent.width
                visible: text.length > 0
                text: page.model.bottleRefusal
                font.pixelSize: 12
                color: LauncherStyle.amber
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Column {
                width: parent.width
                spacing: 10
                Label {
                    textFormat: Text.PlainText
                    text: page.texts.folder
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: LauncherStyle.text
                }
                RowLayout {
                    width: parent.width
                    spacing: 10
                    Rectangle {
                        id: folderBox
                        Layout.fillWidth: true
                        implicitHeight: folder.implicitHeight + 24
                        radius: 10
                        color: LauncherStyle.background
                        // A line of the monospaced text fits this many characters.
                        readonly property int lineCharacters: Math.max(8, Math.floor(folder.width / Math.max(1, folderMetrics.advanceWidth("0"))))

                        FontMetrics {
                            id: folderMetrics
                            font: folder.font
                        }
                        TextBlock {
                            id: folder
                            label: page.texts.folder
                            objectName: "gameFolderText"
                            x: 12
                            y: 12
                            width: parent.width - 24
                            readOnly: true
                            selectByMouse: true
                            // The lines break after separators already; a
                            // line the metrics misjudged still wraps.
                            wrapMode: TextEdit.Wrap
                            text: page.model.folderLines(page.model.folderText, folderBox.lineCharacters)
                            textFormat: TextEdit.PlainText
                            font.family: LauncherStyle.monospaceFamily
                            font.pixelSize: 11
                            color: LauncherStyle.muted
                            selectionColor: Qt.rgba(LauncherStyle.amber.r, LauncherStyle.amber.g, LauncherStyle.amber.b, 0.35)
                        }
                        HoverHandler {
                            id: folderHover
                        }
                        HoverHint {
                            target: folderBox
                            describes: folder
                            shown: folderHover.hovered
                            text: page.model.folderHint
                        }
                    }
                    QuietButton {
                        objectName: "chooseGameDirectory"
                        text: page.texts.browse
                        Accessible.name: page.texts.folder
                        Accessible.description: text
                        onClicked: page.model.chooseGameDirectory()
                    }
                    QuietButton {
                        objectName: "resetGameDirectory"
                        symbol: "arrow.counterclockwise"
                        hint: page.texts.reset
                        Accessible.name: page.texts.reset
                        onClicked: page.model.resetGameDirectory()
                    }
                }
            }

            Flow {
                width: parent.width
                spacing: 16
                Row {
                    spacing: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "display"
                        size: 12
                        color: LauncherStyle.muted
                    }
                    Label {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.model.graphicsText
                        font.pixelSize: 11
                        color: LauncherStyle.muted
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    text: page.texts.msync
                    font.pixelSize: 11
                    color: LauncherStyle.muted
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "desktopText"
                    text: page.model.desktopText
                    font.pixelSize: 11
                    color: LauncherStyle.muted
                }
            }

            Label {
                textFormat: Text.PlainText
                width: parent.width
                text: page.texts.valuesNote
                font.pixelSize: 11
                color: LauncherStyle.muted
                wrapMode: Text.WordWrap
            }
        }
    }

    Panel {
        objectName: "checksPanel"
        Layout.fillWidth: true
        spacing: 18

        RowLayout {
            width: parent.width
            Label {
                heading: true
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: page.texts.checks
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: LauncherStyle.text
                elide: Text.ElideRight
            }
            QuietButton {
                objectName: "recheck"
                text: page.texts.recheck
                symbol: "arrow.clockwise"
                enabled: page.model.recheckEnabled
                onClicked: page.model.recheck()
            }
        }

        // A positioner, not a layout, holds the rows: Qt Quick Layouts (6.4)
        // use an item after a Repeater destroyed it there.
        Column {
            id: checkRows
            objectName: "checkRows"
            width: parent.width
            spacing: 18
            Repeater {
                model: page.model.checks
                delegate: RowLayout {
                    id: row
                    required property var modelData
                    width: checkRows.width
                    spacing: 12
                    Icon {
                        symbol: row.modelData.symbol
                        size: 14
                        color: row.modelData.color
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: row.modelData.title
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        color: LauncherStyle.text
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignRight
                        text: row.modelData.detail
                        font.pixelSize: 11
                        color: LauncherStyle.muted
                        elide: Text.ElideLeft
                    }
                }
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: LauncherStyle.line
        }

        Item {
            width: parent.width
            implicitHeight: Math.max(dataFolder.implicitHeight, microphone.implicitHeight)
            QuietButton {
                id: dataFolder
                objectName: "openDataFolder"
                text: page.texts.dataFolder
                symbol: "folder"
                onClicked: page.model.openDataFolder()
            }
            QuietButton {
                id: microphone
                objectName: "openMicrophone"
                anchors.right: parent.right
                text: page.texts.microphone
                symbol: "mic"
                onClicked: page.model.openMicrophone()
            }
        }
    }
}
