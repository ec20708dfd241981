pragma ComponentBehavior: Bound

import QtQuick
import Haulnet

// The activity card: the attempt under way with its stage chips, else the
// last attempt; the history switch and the earlier attempts; the last
// failure report and the clear button. Its sheet and its clear question are
// shown by the window (ContentView).
Panel {
    id: card
    required property ActivityPanelModel activity
    // The group of earlier attempts starts collapsed each time the card is made.
    property bool historyExpanded: false

    spacing: 12

    Row {
        spacing: 8
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "clock.arrow.circlepath"
            size: 14
            color: LauncherStyle.text
        }
        Label {
            heading: true
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: card.activity.title
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: LauncherStyle.text
        }
    }

    // The attempt under way, made only while there is one.
    ViewLoader {
        width: parent.width
        active: card.activity.hasCurrent
        visible: active
        view: "AttemptUnderWay.qml"
        properties: ({
                activity: card.activity
            })
    }

    // The last attempt, made only while it is shown.
    ViewLoader {
        width: parent.width
        active: card.activity.hasLatest
        visible: active
        view: "SessionRowView.qml"
        properties: ({
                row: Qt.binding(() => card.activity.latest)
            })
    }

    Label {
        textFormat: Text.PlainText
        visible: !card.activity.hasCurrent && !card.activity.hasLatest
        text: card.activity.emptyText
        font.pixelSize: 11
        color: LauncherStyle.muted
    }

    CheckOption {
        text: card.activity.historyText
        checked: card.activity.keepHistory
        onToggled: checked => card.activity.keepHistory = checked
    }

    Label {
        textFormat: Text.PlainText
        width: parent.width
        text: card.activity.privacyText
        font.pixelSize: 11
        color: LauncherStyle.muted
        wrapMode: Text.WordWrap
    }

    // The earlier attempts, made only while they are shown.
    ViewLoader {
        id: history
        width: parent.width
        active: card.activity.showsHistory
        visible: active
        view: "SessionHistoryView.qml"
        properties: ({
                activity: card.activity,
                expanded: Qt.binding(() => card.historyExpanded)
            })
        Connections {
            target: history.item
            function onToggled() {
                card.historyExpanded = !card.historyExpanded;
            }
        }
    }

    Item {
        width: parent.width
        implicitHeight: Math.max(last.implicitHeight, clear.implicitHeight)
        // The last failure's report, made only while there is one.
        ViewLoader {
            id: last
            active: card.activity.hasFailure
            visible: active
            view: "QuietButton.qml"
            properties: ({
                    text: Qt.binding(() => card.activity.lastReportText)
                })
            Connections {
                target: last.item
                function onClicked() {
                    card.activity.openLastReport();
                }
            }
        }
        QuietButton {
            id: clear
            anchors.right: parent.right
            text: card.activity.clearText
            enabled: card.activity.clearEnabled
            onClicked: card.activity.requestClear()
        }
    }
}
