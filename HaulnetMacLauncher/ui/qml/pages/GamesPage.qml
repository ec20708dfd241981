pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Haulnet

// The first page of the window: pick a game, see whether it is ready, launch
// it or stop it, and reach what needs fixing.
ColumnLayout {
    id: page
    required property ContentViewModel shell
    required property GamesViews games
    required property ServerViews servers
    required property ActivityPanelModel activity
    readonly property GamesPageModel model: games.page
    // Return presses the launch button while no sheet is in front.
    property bool acceptsReturn: true

    spacing: 20

    Heading {
        Layout.fillWidth: true
        Layout.bottomMargin: 6
        shell: page.shell
        title: qsTr("A következő fuvarod.")
        subtitle: qsTr("Válassz játékot, és csatlakozz a Haulnet közösségéhez.")
    }

    // A positioner, not a layout, holds the cards: Qt Quick Layouts (6.4)
    // use an item after a Repeater destroyed it there. The Repeater runs over
    // the number of cards, so a card stays the same item (its focus and
    // hover) while what it shows changes.
    Row {
        id: cards
        Layout.fillWidth: true
        spacing: 18
        Repeater {
            model: page.model.cards.length
            delegate: GameSelectionCard {
                required property int index
                readonly property var card: page.model.cards[index] ?? ({})
                width: (cards.width - cards.spacing * (page.model.cards.length - 1)) / page.model.cards.length
                enabled: page.model.cardsEnabled
                name: card.name ?? ""
                regionTag: card.regionTag ?? ""
                selectionSymbol: card.selectionSymbol ?? "circle"
                installText: card.installText ?? ""
                selectionText: card.selectionText ?? ""
                accessibleValue: card.accessibleValue ?? ""
                accessibleHint: card.accessibleHint ?? ""
                artwork: card.artwork ?? ""
                tint: card.tint ?? LauncherStyle.amber
                selected: card.selected === true
                installed: card.installed === true
                onClicked: page.model.selectGame(index)
            }
        }
    }

    LaunchPanel {
        id: launchPanel
        Layout.fillWidth: true
        caption: page.model.caption
        statusLine: page.model.statusLine
        showsStop: page.model.showsStop
        button: page.model.launchButton
        onLaunchRequested: page.model.launch()
        onStopRequested: page.model.stop()
    }

    ActivityPanel {
        objectName: "activityPanel"
        Layout.fillWidth: true
        activity: page.activity
    }

    // The badge and the assistance card are made only while shown, and by
    // file: most starts show neither.
    ViewLoader {
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        active: page.model.hasCompatibility
        visible: active
        view: "CompatibilityBadge.qml"
        properties: ({
                badge: Qt.binding(() => page.model.compatibilityBadge)
            })
    }

    ViewLoader {
        Layout.fillWidth: true
        active: page.games.assistance.visible
        visible: active
        view: "AssistanceCard.qml"
        properties: ({
                objectName: "assistanceCard",
                games: page.games
            })
    }

    ReadinessStrip {
        Layout.fillWidth: true
        badges: page.model.readiness
        onBadgeClicked: page.model.openSettings()
    }

    FavoriteServersView {
        objectName: "favoriteServers"
        Layout.fillWidth: true
        servers: page.servers
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        spacing: 8
        Icon {
            symbol: "arrow.down.circle"
            size: 14
            color: LauncherStyle.muted
        }
        Label {
            textFormat: Text.PlainText
            text: qsTr("Játék telepítése vagy frissítése")
            font.pixelSize: 12
            color: LauncherStyle.muted
        }
        Item {
            Layout.fillWidth: true
        }
        QuietButton {
            text: qsTr("Steam megnyitása")
            symbol: "arrow.up.right"
            enabled: page.model.installEnabled
            onClicked: page.model.openSteam()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 2
        Layout.rightMargin: 2
        opacity: 0.8
        Label {
            textFormat: Text.PlainText
            text: qsTr("Nem hivatalos közösségi launcher.")
            font.pixelSize: 10
            color: LauncherStyle.muted
        }
        Item {
            Layout.fillWidth: true
        }
        Icon {
            symbol: "arrow.triangle.2.circlepath"
            size: 10
            color: LauncherStyle.muted
        }
        Label {
            textFormat: Text.PlainText
            text: qsTr("A Haulnet fájljai automatikusan frissülnek")
            font.pixelSize: 10
            color: LauncherStyle.muted
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        // Return presses the launch button, when it can be pressed.
        enabled: page.visible && page.acceptsReturn && launchPanel.button.enabled === true
        onActivated: page.model.launch()
    }
}
