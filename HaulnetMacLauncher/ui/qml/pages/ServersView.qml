import QtQuick
import Haulnet

// The servers page: the list's state above one card per server of the
// selected game. The whole page is one list that makes only the cards in
// view, so a list of thousands scrolls as lightly as a short one.
Item {
    id: view
    required property ServerViews servers
    readonly property ServersPageModel model: servers.page

    Binding {
        target: view.model.loop
        property: "shown"
        value: view.visible
    }
    Binding {
        target: view.model.loop
        property: "windowActive"
        value: view.Window.active
    }
    Component.onDestruction: view.model.loop.shown = false

    // The control that takes the keyboard focus is in view.
    ScrollIntoView {
        flickable: list
    }

    ListView {
        id: list
        objectName: "serverList"
        anchors.fill: parent
        topMargin: 30
        bottomMargin: 30
        leftMargin: 30
        rightMargin: 30
        spacing: 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        model: view.model.cards

        // The list's header, cards and footer are components that cannot be
        // bound to this file's context (Qt 6.4's ListView refuses to make a
        // bound header or footer); they reach the page by its ids, which the
        // linter cannot follow into a component.
        // qmllint disable unqualified
        header: Column {
            width: list.width - 60
            spacing: 20
            // The cards keep their distance from the header; without cards
            // the closing note's own does.
            bottomPadding: list.count > 0 ? 20 : 0

            Item {
                width: parent.width
                implicitHeight: Math.max(title.implicitHeight, refresh.implicitHeight)
                Label {
                    heading: true
                    id: title
                    textFormat: Text.PlainText
                    anchors.left: parent.left
                    anchors.right: refresh.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("servers.title")
                    font.pixelSize: 28
                    font.weight: Font.Bold
                    color: LauncherStyle.text
                    elide: Text.ElideRight
                }
                QuietButton {
                    id: refresh
                    objectName: "refreshServers"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("servers.refresh")
                    symbol: "arrow.clockwise"
                    enabled: view.model.refreshEnabled
                    onClicked: view.model.refresh()
                }
            }

            Label {
                textFormat: Text.PlainText
                width: parent.width
                text: qsTr("servers.info")
                font.pixelSize: 13
                color: LauncherStyle.muted
                wrapMode: Text.WordWrap
            }

            Row {
                spacing: 12
                Label {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Játék")
                    font.pixelSize: 12
                    color: LauncherStyle.muted
                }
                OptionPicker {
                    objectName: "serverGamePicker"
                    label: qsTr("Játék")
                    width: 240
                    model: PickerRows.gamePickerItems()
                    currentIndex: view.model.gameIndex
                    enabled: view.model.gamePickerEnabled
                    onActivated: index => view.model.selectGame(index)
                }
            }

            Spinner {
                visible: view.model.showsProgress
                color: LauncherStyle.muted
            }

            Row {
                visible: view.model.showsError
                spacing: 8
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "exclamationmark.triangle"
                    size: 13
                    color: LauncherStyle.amber
                }
                Label {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("servers.error")
                    font.pixelSize: 12
                    color: LauncherStyle.amber
                }
            }

            Label {
                textFormat: Text.PlainText
                visible: view.model.updatedText.length > 0
                text: view.model.updatedText
                font.pixelSize: 11
                color: LauncherStyle.muted
            }

            Label {
                textFormat: Text.PlainText
                visible: view.model.showsEmpty
                width: parent.width
                text: qsTr("servers.empty")
                font.pixelSize: 13
                color: LauncherStyle.muted
                wrapMode: Text.WordWrap
            }
        }

        delegate: ServerCard {
            required property int index
            required name
            required stateText
            required dotColor
            required playersText
            required queueText
            required occupancy
            required favorite
            required starSymbol
            required starHint
            width: list.width - 60
            onStarClicked: view.model.cards.toggleFavorite(index)
        }

        footer: Label {
            width: list.width - 60
            textFormat: Text.PlainText
            topPadding: 20
            text: qsTr("servers.selection")
            font.pixelSize: 11
            color: LauncherStyle.muted
            wrapMode: Text.WordWrap
        }
        // qmllint enable unqualified
    }

    ScrollBarLine {
        flickable: list
    }
}
