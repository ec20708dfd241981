pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Haulnet

// The games page's favourites card: the favourite servers of the selected
// game, one compact row each, and the way to the servers page.
Panel {
    id: card
    required property ServerViews servers
    readonly property FavoriteServersModel model: servers.favorites

    spacing: 12

    Binding {
        target: card.model.loop
        property: "shown"
        value: card.visible
    }
    Binding {
        target: card.model.loop
        property: "windowActive"
        value: card.Window.active
    }
    Component.onDestruction: card.model.loop.shown = false

    RowLayout {
        width: parent.width
        spacing: 8
        Icon {
            symbol: "star.fill"
            size: 14
            color: LauncherStyle.amber
        }
        Label {
            heading: true
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: qsTr("favorites.title")
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: LauncherStyle.text
            elide: Text.ElideRight
        }
        QuietButton {
            objectName: "manageFavorites"
            text: qsTr("favorites.manage")
            onClicked: card.model.openServers()
        }
    }

    Label {
        textFormat: Text.PlainText
        visible: card.model.emptyText.length > 0
        width: parent.width
        text: card.model.emptyText
        font.pixelSize: 11
        color: LauncherStyle.muted
        wrapMode: Text.WordWrap
    }

    // A positioner, not a layout, holds the rows: Qt Quick Layouts (6.4)
    // use an item after a Repeater destroyed it there, and a row goes with
    // every star pressed here.
    Column {
        id: rows
        width: parent.width
        spacing: 8
        Repeater {
            model: card.model.rows
            delegate: FavoriteServerRow {
                required property int index
                required name
                required stateText
                required playersText
                required queueText
                required favorite
                required starSymbol
                required starHint
                width: rows.width
                onStarClicked: card.model.rows.toggleFavorite(index)
            }
        }
    }

    Label {
        textFormat: Text.PlainText
        visible: card.model.updatedText.length > 0
        text: card.model.updatedText
        font.pixelSize: 10
        color: LauncherStyle.muted
    }
}
