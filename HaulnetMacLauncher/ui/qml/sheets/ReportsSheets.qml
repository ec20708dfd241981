import QtQuick
import Haulnet

// The window's places for the activity card's sheets: the failure report,
// its send confirmation over it, and the clear confirmation.
Item {
    id: sheets
    required property ReportsViews reports
    readonly property ActivityPanelModel activity: reports.activity

    anchors.fill: parent
    z: 100

    // The loaders below make their content in SheetPlace's context, so the
    // components reach this item by its id, which the linter cannot follow.
    // qmllint disable unqualified
    SheetPlace {
        shown: sheets.activity.reportShown
        covered: sendConfirmation.shown
        padding: 26
        dismissable: !(sheets.activity.report?.busy ?? false)
        onDismissedByUser: sheets.activity.report?.close()
        view: "FailureReportView.qml"
        // The report the card holds now, whichever that is.
        properties: ({
                report: Qt.binding(() => sheets.activity.report)
            })
    }

    SheetPlace {
        id: sendConfirmation
        shown: sheets.activity.reportShown && (sheets.activity.report?.confirmingSend ?? false)
        padding: 24
        onDismissedByUser: sheets.activity.report?.cancelSend()
        sheet: AlertCard {
            title: sheets.activity.report?.confirmTitle ?? ""
            message: sheets.activity.report?.confirmDetail ?? ""
            cancelText: sheets.activity.report?.cancelText ?? ""
            confirmText: sheets.activity.report?.sendText ?? ""
            onCancelled: sheets.activity.report?.cancelSend()
            onConfirmed: sheets.activity.report?.send()
        }
    }

    SheetPlace {
        shown: sheets.activity.confirmingClear
        padding: 24
        onDismissedByUser: sheets.activity.cancelClear()
        sheet: AlertCard {
            title: sheets.activity.clearText
            message: sheets.activity.clearHelp
            cancelText: sheets.activity.cancelText
            confirmText: sheets.activity.confirmClearText
            destructive: true
            onCancelled: sheets.activity.cancelClear()
            onConfirmed: sheets.activity.confirmClear()
        }
    }
    // qmllint enable unqualified
}
