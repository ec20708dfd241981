import QtQuick
import QtQuick.Layouts
import Haulnet

// The launcher's one window: the sidebar beside the page area, and the four
// sheet places. Everything it decides comes from `shell`.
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
    // A sheet is in front: the window's, the activity card's, the beta
    // question or the settings import's confirmation.
    readonly property bool sheetShown: shell.sheetShown || reports.sheetShown
                                       || updates.maintenance.confirmBeta
                                       || settings.transfer.showConfirmation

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

    // Behind a sheet the sidebar and the pages take no key, click or focus:
    // Tab and Shift+Tab go round the sheet's own controls only.
    RowLayout {
        anchors.fill: parent
        spacing: 0
        enabled: !window.sheetShown

        Sidebar {
            Layout.preferredWidth: 220
            Layout.fillHeight: true
            shell: window.shell
            acceptsShortcuts: !window.sheetShown
        }

        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: LauncherStyle.line
        }

        // The pages and the sheets below are made by the loaders of PageSlot
        // and SheetPlace, in those views' contexts, so their components cannot
        // be bound to this file's; they reach the window by its id, which the
        // linter cannot follow into a component. Every view the first frame
        // does not show is named by its file (ViewLoader), so a start neither
        // reads nor compiles its types.
        // qmllint disable unqualified
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            PageSlot {
                anchors.fill: parent
                page: 0
                currentPage: window.shell.page
                sourceComponent: ScrollingPage {
                    GamesPage {
                        width: parent.width
                        shell: window.shell
                        games: window.games
                        servers: window.servers
                        activity: window.reports.activity
                        acceptsReturn: !window.sheetShown
                    }
                }
            }
            PageSlot {
                anchors.fill: parent
                page: 1
                currentPage: window.shell.page
                sourceComponent: ScrollingPage {
                    ViewLoader {
                        width: parent.width
                        view: "SettingsPage.qml"
                        properties: ({
                                shell: window.shell,
                                settings: window.settings,
                                games: window.games,
                                reports: window.reports
                            })
                    }
                }
            }
            PageSlot {
                anchors.fill: parent
                anchors.margins: 30
                page: 2
                currentPage: window.shell.page
                view: "ConsolePage.qml"
                properties: ({
                        shell: window.shell,
                        consoleModel: window.consolePage
                    })
            }
            PageSlot {
                anchors.fill: parent
                page: 3
                currentPage: window.shell.page
                view: "ServersView.qml"
                properties: ({
                        servers: window.servers
                    })
            }
            PageSlot {
                anchors.fill: parent
                page: 4
                currentPage: window.shell.page
                view: "UpdateCenterView.qml"
                properties: ({
                        updates: window.updates
                    })
            }
        }
    }

    SheetPlace {
        shown: window.shell.showCompatibilityPrompt
        onDismissedByUser: window.shell.dismissCompatibilityPrompt()
        padding: 28
        cardColor: LauncherStyle.background
        view: "CompatibilityPrompt.qml"
        properties: ({
                games: window.games
            })
    }

    // However the wizard goes (its own buttons, Escape), the window's flag
    // falls, which ends the model's setup phase.
    SheetPlace {
        shown: window.shell.showSetup
        onDismissedByUser: window.shell.showSetup = false
        // No dismissal while the system's microphone question is open.
        dismissable: !window.settings.setup.onboarding.requesting
        padding: 28
        cardColor: LauncherStyle.background
        view: "SetupWizard.qml"
        properties: ({
                model: window.settings.setup
            })
    }

    SheetPlace {
        shown: window.reports.diagnosticsShown
        onDismissedByUser: window.shell.showDiagnostics = false
        padding: 26
        view: "DiagnosticsView.qml"
        properties: ({
                // Made when the sheet opens.
                diagnostics: Qt.binding(() => window.reports.diagnostics)
            })
    }

    SheetPlace {
        shown: window.shell.showMicrophoneIntro
        onDismissedByUser: window.shell.showMicrophoneIntro = false
        // No dismissal while the system's question is open.
        dismissable: !window.games.onboarding.requesting
        view: "MicrophoneOnboarding.qml"
        properties: ({
                model: window.games.onboarding
            })
    }

    SheetPlace {
        shown: window.updates.maintenance.confirmBeta
        onDismissedByUser: window.updates.maintenance.dismissBetaConfirmation()
        padding: 28
        view: "BetaConfirmation.qml"
        properties: ({
                updates: window.updates
            })
    }

    SheetPlace {
        shown: window.settings.transfer.showConfirmation
        onDismissedByUser: window.settings.transfer.cancelImport()
        padding: 24
        sheet: AlertCard {
            objectName: "importConfirmation"
            // Fixed: the missing-path lines would otherwise widen it to their
            // unwrapped length.
            width: 440
            title: qsTr("transfer.confirm")
            message: window.settings.transfer.confirmationMessage
            cancelText: qsTr("common.cancel")
            confirmText: qsTr("transfer.apply")
            onCancelled: window.settings.transfer.cancelImport()
            onConfirmed: window.settings.transfer.apply()
        }
    }

    ReportsSheets {
        reports: window.reports
    }

    // qmllint enable unqualified

    Component.onCompleted: window.shell.handleAppear()
}
