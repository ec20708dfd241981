import QtQuick
import QtQuick.Layouts
import Haulnet

// The window's content: the sidebar beside the page area, and the sheet
// places, all of them in one stack. Everything it decides comes from
// `shell`; it keeps no state of its own.
Item {
    id: contentView
    required property ContentViewModel shell
    required property ConsolePageModel consolePage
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
    readonly property ActivityPanelModel activity: reports.activity
    // Where the keyboard was last on the sidebar or a page: it goes back
    // there when the last sheet goes, or else to the page shown.
    property Item focusBehindSheets: null

    function restoreFocus() {
        if (contentView.sheetShown)
            return;
        const before = contentView.focusBehindSheets;
        if (before && before.visible && before.enabled) {
            before.forceActiveFocus();
            return;
        }
        for (let i = 0; i < pageArea.children.length; ++i) {
            const slot = pageArea.children[i] as PageSlot;
            if (slot && slot.current)
                slot.takeFocus();
        }
    }

    // Qt 6.4's linter takes Qt.callLater for a property that may not be a
    // method.
    // qmllint disable type
    onSheetShownChanged: {
        if (!sheetShown)
            Qt.callLater(contentView.restoreFocus);
    }
    // The sheet in front has the keyboard back should anything behind it
    // take it, or nothing keep it: Qt gives an assistive client's focus
    // action to any item, disabled or not.
    function focusSheetInFront() {
        if (contentView.sheetShown && sheetStack.front)
            sheetStack.front.forceActiveFocus();
    }
    Window.onActiveFocusItemChanged: {
        const focused = Window.activeFocusItem;
        let behind = false;
        for (let each = focused; each; each = each.parent) {
            if (each === behindSheets)
                behind = true;
        }
        if (contentView.sheetShown && (behind || !focused || focused === Window.contentItem))
            Qt.callLater(contentView.focusSheetInFront);
        else if (behind)
            contentView.focusBehindSheets = focused;
    }
    // qmllint enable type

    // The sheet shown last is in front, whichever place it has below.
    SheetStack {
        id: sheetStack
    }

    // Behind a sheet the sidebar and the pages take no key, click or focus:
    // Tab and Shift+Tab go round the sheet's own controls only.
    RowLayout {
        id: behindSheets
        anchors.fill: parent
        spacing: 0
        enabled: !contentView.sheetShown

        Sidebar {
            Layout.preferredWidth: 220
            Layout.fillHeight: true
            shell: contentView.shell
            acceptsShortcuts: !contentView.sheetShown
        }

        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: LauncherStyle.line
        }

        // The pages and the sheets below are made by the loaders of PageSlot
        // and SheetPlace, in those views' contexts, so their components cannot
        // be bound to this file's; they reach this view by its id, which the
        // linter cannot follow into a component (the id is not `content`:
        // ScrollingPage's default property of that name would hide it). Every
        // view the first frame does not show is named by its file
        // (ViewLoader), so a start neither reads nor compiles its types.
        // qmllint disable unqualified
        Item {
            id: pageArea
            Layout.fillWidth: true
            Layout.fillHeight: true

            PageSlot {
                anchors.fill: parent
                page: 0
                currentPage: contentView.shell.page
                title: contentView.shell.pages[0].title
                sourceComponent: ScrollingPage {
                    shell: contentView.shell
                    pageIndex: 0
                    GamesPage {
                        width: parent.width
                        shell: contentView.shell
                        games: contentView.games
                        servers: contentView.servers
                        activity: contentView.reports.activity
                        acceptsReturn: !contentView.sheetShown
                    }
                }
            }
            PageSlot {
                anchors.fill: parent
                page: 1
                currentPage: contentView.shell.page
                title: contentView.shell.pages[1].title
                sourceComponent: ScrollingPage {
                    shell: contentView.shell
                    pageIndex: 1
                    ViewLoader {
                        width: parent.width
                        view: "SettingsPage.qml"
                        properties: ({
                                shell: contentView.shell,
                                settings: contentView.settings,
                                games: contentView.games,
                                reports: contentView.reports
                            })
                    }
                }
            }
            PageSlot {
                anchors.fill: parent
                anchors.margins: 30
                page: 2
                currentPage: contentView.shell.page
                title: contentView.shell.pages[2].title
                view: "ConsolePage.qml"
                properties: ({
                        shell: contentView.shell,
                        consoleModel: contentView.consolePage
                    })
            }
            PageSlot {
                anchors.fill: parent
                page: 3
                currentPage: contentView.shell.page
                title: contentView.shell.pages[3].title
                view: "ServersView.qml"
                properties: ({
                        servers: contentView.servers
                    })
            }
            PageSlot {
                anchors.fill: parent
                page: 4
                currentPage: contentView.shell.page
                title: contentView.shell.pages[4].title
                view: "UpdateCenterView.qml"
                properties: ({
                        updates: contentView.updates
                    })
            }
        }
    }

    SheetPlace {
        stack: sheetStack
        shown: contentView.shell.showCompatibilityPrompt
        onDismissedByUser: contentView.shell.dismissCompatibilityPrompt()
        padding: 28
        cardColor: LauncherStyle.background
        view: "CompatibilityPrompt.qml"
        properties: ({
                games: contentView.games
            })
    }

    // However the wizard goes (its own buttons, Escape), the window's flag
    // falls, which ends the model's setup phase.
    SheetPlace {
        stack: sheetStack
        shown: contentView.shell.showSetup
        onDismissedByUser: contentView.shell.showSetup = false
        // No dismissal while the system's microphone question is open.
        dismissable: !contentView.settings.setup.onboarding.requesting
        padding: 28
        cardColor: LauncherStyle.background
        view: "SetupWizard.qml"
        properties: ({
                model: contentView.settings.setup
            })
    }

    SheetPlace {
        stack: sheetStack
        shown: contentView.reports.diagnosticsShown
        onDismissedByUser: contentView.shell.showDiagnostics = false
        padding: 26
        view: "DiagnosticsView.qml"
        properties: ({
                // Made when the sheet opens.
                diagnostics: Qt.binding(() => contentView.reports.diagnostics)
            })
    }

    SheetPlace {
        stack: sheetStack
        shown: contentView.shell.showMicrophoneIntro
        onDismissedByUser: contentView.shell.showMicrophoneIntro = false
        // No dismissal while the system's question is open.
        dismissable: !contentView.games.onboarding.requesting
        view: "MicrophoneOnboarding.qml"
        properties: ({
                model: contentView.games.onboarding
            })
    }

    SheetPlace {
        stack: sheetStack
        shown: contentView.updates.maintenance.confirmBeta
        onDismissedByUser: contentView.updates.maintenance.dismissBetaConfirmation()
        padding: 28
        view: "BetaConfirmation.qml"
        properties: ({
                updates: contentView.updates
            })
    }

    SheetPlace {
        stack: sheetStack
        shown: contentView.settings.transfer.showConfirmation
        onDismissedByUser: contentView.settings.transfer.cancelImport()
        padding: 24
        sheet: AlertCard {
            objectName: "importConfirmation"
            // Fixed: the missing-path lines would otherwise widen it to their
            // unwrapped length.
            width: 440
            title: qsTr("transfer.confirm")
            message: contentView.settings.transfer.confirmationMessage
            cancelText: qsTr("common.cancel")
            confirmText: qsTr("transfer.apply")
            onCancelled: contentView.settings.transfer.cancelImport()
            onConfirmed: contentView.settings.transfer.apply()
        }
    }

    // The activity card's sheets: the failure report, its send confirmation
    // over it, and the clear confirmation.
    SheetPlace {
        stack: sheetStack
        shown: contentView.activity.reportShown
        padding: 26
        dismissable: !(contentView.activity.report?.busy ?? false)
        onDismissedByUser: contentView.activity.report?.close()
        view: "FailureReportView.qml"
        // The report the card holds now, whichever that is.
        properties: ({
                report: Qt.binding(() => contentView.activity.report)
            })
    }

    SheetPlace {
        stack: sheetStack
        shown: contentView.activity.reportShown && (contentView.activity.report?.confirmingSend ?? false)
        padding: 24
        onDismissedByUser: contentView.activity.report?.cancelSend()
        sheet: AlertCard {
            title: contentView.activity.report?.confirmTitle ?? ""
            message: contentView.activity.report?.confirmDetail ?? ""
            cancelText: contentView.activity.report?.cancelText ?? ""
            confirmText: contentView.activity.report?.sendText ?? ""
            onCancelled: contentView.activity.report?.cancelSend()
            onConfirmed: contentView.activity.report?.send()
        }
    }

    SheetPlace {
        stack: sheetStack
        shown: contentView.activity.confirmingClear
        padding: 24
        onDismissedByUser: contentView.activity.cancelClear()
        sheet: AlertCard {
            title: contentView.activity.clearText
            message: contentView.activity.clearHelp
            cancelText: contentView.activity.cancelText
            confirmText: contentView.activity.confirmClearText
            destructive: true
            onCancelled: contentView.activity.cancelClear()
            onConfirmed: contentView.activity.confirmClear()
        }
    }

    // qmllint enable unqualified

    Component.onCompleted: contentView.shell.handleAppear()
}
