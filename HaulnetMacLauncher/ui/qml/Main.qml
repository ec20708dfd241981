import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Haulnet

// The launcher's one window: the sidebar beside the page area, and the four
// sheet places. Everything it decides comes from `shell`.
ApplicationWindow {
    id: window
    required property ContentViewModel shell
    required property ConsolePageModel consolePage
    required property QtObject app
    required property GamesViews games

    width: 1120
    height: 820
    minimumWidth: 1046
    minimumHeight: 760
    visible: true
    title: "Haulnet Mac Launcher"
    color: LauncherStyle.background
    palette.window: LauncherStyle.background
    palette.windowText: LauncherStyle.text
    palette.text: LauncherStyle.text
    palette.buttonText: LauncherStyle.text
    palette.highlight: LauncherStyle.amber

    Shortcut {
        sequence: "Ctrl+,"
        onActivated: window.app.settingsCommand()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Sidebar {
            Layout.preferredWidth: 220
            Layout.fillHeight: true
            shell: window.shell
        }

        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: LauncherStyle.line
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: window.shell.page

            ScrollingPage {
                GamesPage {
                    width: parent.width
                    shell: window.shell
                    games: window.games
                    acceptsReturn: !window.shell.showCompatibilityPrompt && !window.shell.showSetup
                                   && !window.shell.showDiagnostics && !window.shell.showMicrophoneIntro
                }
            }
            ScrollingPage {
                PlaceholderPage {
                    width: parent.width
                    shell: window.shell
                    title: window.shell.pages[1].title
                }
            }
            Item {
                ConsolePage {
                    anchors.fill: parent
                    anchors.margins: 30
                    shell: window.shell
                    consoleModel: window.consolePage
                }
            }
            ScrollingPage {
                PlaceholderPage {
                    width: parent.width
                    shell: window.shell
                    title: window.shell.pages[3].title
                }
            }
            ScrollingPage {
                PlaceholderPage {
                    width: parent.width
                    shell: window.shell
                    title: window.shell.pages[4].title
                }
            }
        }
    }

    SheetPlace {
        id: compatibilitySheet
        shown: window.shell.showCompatibilityPrompt
        onDismissedByUser: window.shell.dismissCompatibilityPrompt()
        padding: 28
        background: Rectangle {
            radius: 18
            color: LauncherStyle.background
            border.color: LauncherStyle.line
            border.width: 1
        }
        CompatibilityPrompt {
            games: window.games
        }
    }

    SheetPlace {
        id: setupSheet
        shown: window.shell.showSetup
        onDismissedByUser: window.shell.showSetup = false
        PlaceholderSheet {
            symbol: "wrench.and.screwdriver"
            onCloseRequested: window.shell.showSetup = false
        }
    }

    SheetPlace {
        id: diagnosticsSheet
        shown: window.shell.showDiagnostics
        onDismissedByUser: window.shell.showDiagnostics = false
        PlaceholderSheet {
            symbol: "list.bullet.rectangle"
            onCloseRequested: window.shell.showDiagnostics = false
        }
    }

    SheetPlace {
        id: microphoneSheet
        shown: window.shell.showMicrophoneIntro
        onDismissedByUser: window.shell.showMicrophoneIntro = false
        // No dismissal while the system's question is open.
        closePolicy: window.games.onboarding.requesting ? Popup.NoAutoClose : Popup.CloseOnEscape
        MicrophoneOnboarding {
            games: window.games
        }
    }

    Component.onCompleted: window.shell.handleAppear()
}
