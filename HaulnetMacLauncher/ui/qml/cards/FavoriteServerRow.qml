import QtQuick
import QtQuick.Layouts
import Haulnet

// One favourite on the games page's card: its star, name, state, players
// against places and queue, on one line.
RowLayout {
    id: row
    property string name
    property string stateText
    property string playersText
    property string queueText
    property bool favorite: true
    property string starSymbol: "star.fill"
    property string starHint
    signal starClicked

    spacing: 8

    FavoriteButton {
        objectName: "favoriteStar"
        favorite: row.favorite
        symbol: row.starSymbol
        hint: row.starHint
        onClicked: row.starClicked()
    }
    Label {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: row.name
        font.pixelSize: 11
        color: LauncherStyle.text
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Label {
        textFormat: Text.PlainText
        text: row.stateText
        font.pixelSize: 11
        color: LauncherStyle.muted
    }
    Label {
        textFormat: Text.PlainText
        text: row.playersText
        font.pixelSize: 11
        color: LauncherStyle.text
    }
    Label {
        textFormat: Text.PlainText
        text: row.queueText
        font.pixelSize: 11
        color: LauncherStyle.muted
    }
}
