pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Haulnet

// The sidebar: brand, the five pages, the status card and the version footer.
Rectangle {
    id: sidebar
    required property ContentViewModel shell
    // False while a sheet is in front: the page keys wait.
    property bool acceptsShortcuts: true

    color: LauncherStyle.sidebar

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 48
        anchors.bottomMargin: 22
        spacing: 0

        RowLayout {
            spacing: 10
            Layout.bottomMargin: 44
            SymbolTile {
                implicitWidth: 42
                implicitHeight: 42
                radius: 12
                tintOpacity: 0.09
                symbol: "truck.box.fill"
                symbolSize: 23
            }
            ColumnLayout {
                spacing: 3
                Label {
                    heading: true
                    textFormat: Text.PlainText
                    text: "Haulnet"
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    color: LauncherStyle.text
                }
                Label {
                    textFormat: Text.PlainText
                    text: "MAC LAUNCHER"
                    font.pixelSize: 8
                    font.weight: Font.Medium
                    font.letterSpacing: 1.5
                    color: LauncherStyle.muted
                }
            }
        }

        Label {
            textFormat: Text.PlainText
            Layout.leftMargin: 12
            Layout.bottomMargin: 14
            text: qsTr("SAJÁT GARÁZS")
            font.pixelSize: 9
            font.weight: Font.DemiBold
            font.letterSpacing: 1.5
            color: LauncherStyle.muted
        }

        // A positioner, not a layout, holds the entries: Qt Quick Layouts
        // (6.4) use an item after a Repeater destroyed it there. The Repeater
        // runs over the number of pages, so an entry stays the same item
        // (its focus) when the language changes its title.
        Column {
            id: navigation
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: sidebar.shell.pages.length
                NavigationButton {
                    id: entryButton
                    required property int index
                    readonly property var entry: sidebar.shell.pages[index] ?? ({})
                    width: navigation.width
                    symbol: entry.icon ?? ""
                    title: entry.title ?? ""
                    selected: sidebar.shell.page === index
                    onClicked: sidebar.shell.page = index
                    Shortcut {
                        sequence: entryButton.entry.shortcut ?? ""
                        enabled: sidebar.acceptsShortcuts
                        onActivated: sidebar.shell.page = entryButton.index
                    }
                }
            }
        }

        Item {
            Layout.fillHeight: true
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: statusColumn.implicitHeight + 28
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.025)
            ColumnLayout {
                id: statusColumn
                anchors.fill: parent
                anchors.margins: 14
                spacing: 12
                RowLayout {
                    spacing: 8
                    StatusDot {
                        color: sidebar.shell.statusColor
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: sidebar.shell.sidebarStatusText
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: LauncherStyle.text
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: qsTr("Haulnet-frissítések\nautomatikusan.")
                    font.pixelSize: 11
                    color: LauncherStyle.muted
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 17
                    wrapMode: Text.WordWrap
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            Label {
                textFormat: Text.PlainText
                text: "macOS"
                font.pixelSize: 10
                font.weight: Font.Medium
                color: LauncherStyle.muted
            }
            Item {
                Layout.fillWidth: true
            }
            Label {
                textFormat: Text.PlainText
                text: sidebar.shell.versionText
                font.pixelSize: 10
                font.family: LauncherStyle.monospaceFamily
                color: LauncherStyle.muted
            }
        }
    }
}
