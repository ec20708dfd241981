import QtQuick
import Haulnet

// The launcher's one window: its frame, the application's own commands, and
// the content (ContentView) over the models it is given.
Window {
    id: window
    required property ContentViewModel shell
    required property ConsolePageModel consolePage
    required property LauncherApp app
    required property GamesViews games
    required property ServerViews servers
    required property UpdateCenterModel updates
    required property ReportsViews reports
    required property SettingsViews settings
    readonly property alias sheetShown: contentView.sheetShown

    width: 1120
    height: 820
    minimumWidth: 1046
    minimumHeight: 760
    visible: true
    title: "Haulnet Mac Launcher"
    color: LauncherStyle.background

    // The settings command works with a sheet in front too: the page behind
    // it switches, the sheet stays.
    Shortcut {
        sequence: "Ctrl+,"
        onActivated: window.app.settingsCommand()
    }

    // The platform's quit command, with or without a sheet in front.
    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: window.app.quitCommand()
    }

    ContentView {
        id: contentView
        anchors.fill: parent
        shell: window.shell
        consolePage: window.consolePage
        games: window.games
        servers: window.servers
        updates: window.updates
        reports: window.reports
        settings: window.settings
    }
}
