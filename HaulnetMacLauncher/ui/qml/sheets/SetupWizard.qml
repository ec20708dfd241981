import QtQuick
import QtQuick.Layouts
import Haulnet

// The first-run setup in four steps: welcome and language, bottle and game
// with the readiness rows, the microphone onboarding, and the final check.
// The steps' contents, texts and rules come from `model`; each step is made
// when it comes up.
Item {
    id: wizard
    Accessible.role: Accessible.Dialog
    Accessible.name: wizard.model.title
    required property SetupWizardModel model

    objectName: "setupWizard"
    // 670 wide and as high as the step needs, with 28 of padding all round.
    implicitWidth: 670 - 56
    implicitHeight: model.height - 56

    ColumnLayout {
        anchors.fill: parent
        spacing: 24

        RowLayout {
            Layout.fillWidth: true
            Label {
                heading: true
                textFormat: Text.PlainText
                text: wizard.model.title
                font.pixelSize: 22
                font.weight: Font.Bold
                color: LauncherStyle.text
            }
            Item {
                Layout.fillWidth: true
            }
            Label {
                textFormat: Text.PlainText
                objectName: "setupCounter"
                text: wizard.model.counterText
                font.pixelSize: 13
                color: LauncherStyle.amber
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 6
            radius: 3
            color: Qt.rgba(1, 1, 1, 0.08)
            Rectangle {
                width: parent.width * wizard.model.progress
                height: parent.height
                radius: 3
                color: LauncherStyle.amber
            }
        }

        // The current step, made when it comes up; the final check also
        // stands for any step beyond it. The steps reach the model by the
        // wizard's id, which the linter does not follow into a component;
        // bound components (which it would follow) fail to load in a Loader
        // that is active as the sheet is made, on Qt 6.4.
        // qmllint disable unqualified
        Item {
            objectName: "setupStep"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Loader {
                anchors.fill: parent
                active: wizard.model.step === 0
                sourceComponent: Column {
                    spacing: 20
                    Label {
                        heading: true
                        textFormat: Text.PlainText
                        width: parent.width
                        text: wizard.model.welcomeTitle
                        font.pixelSize: 17
                        font.weight: Font.Bold
                        color: LauncherStyle.text
                        wrapMode: Text.WordWrap
                    }
                    Label {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: wizard.model.aboutText
                        font.pixelSize: 13
                        color: LauncherStyle.text
                        lineHeight: 1.15
                        wrapMode: Text.WordWrap
                    }
                    LabeledPicker {
                        pickerName: "setupLanguagePicker"
                        label: wizard.model.languageLabel
                        options: wizard.model.languageOptions
                        index: wizard.model.languageIndex
                        onChosen: index => wizard.model.selectLanguage(index)
                    }
                    Label {
                        textFormat: Text.PlainText
                        text: wizard.model.rendererCaption
                        font.pixelSize: 12
                        color: LauncherStyle.amber
                    }
                }
            }
            Loader {
                anchors.fill: parent
                active: wizard.model.step === 1
                sourceComponent: Item {
                    // The control that takes the keyboard focus is in view.
                    ScrollIntoView {
                        flickable: scroller
                    }
                    Flickable {
                        id: scroller
                        anchors.fill: parent
                        contentWidth: width
                        contentHeight: column.implicitHeight
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true

                        Column {
                            id: column
                            width: scroller.width - 14
                            spacing: 14
                            Label {
                                heading: true
                                textFormat: Text.PlainText
                                width: parent.width
                                text: wizard.model.detectTitle
                                font.pixelSize: 17
                                font.weight: Font.Bold
                                color: LauncherStyle.text
                                wrapMode: Text.WordWrap
                            }
                            Label {
                                textFormat: Text.PlainText
                                width: parent.width
                                text: wizard.model.requirementsText
                                font.pixelSize: 12
                                color: LauncherStyle.muted
                                wrapMode: Text.WordWrap
                            }
                            // One form: the pickers start where the
                            // longer label ends and share the rest of the width.
                            LabeledPicker {
                                id: bottleRow
                                pickerName: "setupBottlePicker"
                                enabled: wizard.model.locationEnabled
                                labelWidth: Math.max(bottleRow.labelImplicitWidth, gameRow.labelImplicitWidth)
                                pickerWidth: column.width - bottleRow.labelWidth - bottleRow.spacing
                                label: wizard.model.bottleLabel
                                options: wizard.model.bottleOptions
                                index: wizard.model.bottleIndex
                                onChosen: index => wizard.model.selectBottle(index)
                            }
                            LabeledPicker {
                                id: gameRow
                                pickerName: "setupGamePicker"
                                enabled: wizard.model.locationEnabled
                                labelWidth: bottleRow.labelWidth
                                pickerWidth: bottleRow.pickerWidth
                                label: wizard.model.gameLabel
                                options: wizard.model.gameOptions
                                index: wizard.model.gameIndex
                                onChosen: index => wizard.model.selectGame(index)
                            }
                            Flow {
                                width: parent.width
                                spacing: 10
                                enabled: wizard.model.locationEnabled
                                QuietButton {
                                    text: wizard.model.chooseBottleText
                                    onClicked: wizard.model.chooseBottle()
                                }
                                QuietButton {
                                    text: wizard.model.chooseGameText
                                    onClicked: wizard.model.chooseGameDirectory()
                                }
                                QuietButton {
                                    text: wizard.model.recheckText
                                    onClicked: wizard.model.recheckEnvironment()
                                }
                            }
                            // Under the folder choices, why a folder was not taken.
                            Text {
                                objectName: "setupBottleRefusal"
                                textFormat: Text.PlainText
                                width: parent.width
                                visible: text.length > 0
                                text: wizard.model.bottleRefusal
                                font.pixelSize: 12
                                color: LauncherStyle.amber
                                wrapMode: Text.WordWrap
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                            Column {
                                width: parent.width
                                spacing: 8
                                Repeater {
                                    model: wizard.model.checks.length
                                    delegate: SetupCheckRow {
                                        required property int index
                                        width: parent.width
                                        entry: wizard.model.checks[index] ?? ({})
                                    }
                                }
                            }
                            QuietButton {
                                objectName: "setupOpenSteam"
                                text: wizard.model.steamText
                                enabled: wizard.model.steamEnabled
                                onClicked: wizard.model.openSteam()
                            }
                        }
                    }
                    ScrollBarLine {
                        flickable: scroller
                    }
                }
            }
            Loader {
                anchors.fill: parent
                active: wizard.model.step === 2
                sourceComponent: Item {
                    // The onboarding on its own sheet's surface, as wide as
                    // the wizard's other steps.
                    Rectangle {
                        objectName: "setupMicrophoneCard"
                        width: parent.width
                        height: onboarding.implicitHeight + 64
                        radius: 14
                        color: LauncherStyle.surface
                        border.color: LauncherStyle.line
                        MicrophoneOnboarding {
                            id: onboarding
                            x: 32
                            y: 32
                            width: parent.width - 64
                            model: wizard.model.onboarding
                        }
                    }
                }
            }
            Loader {
                anchors.fill: parent
                active: wizard.model.step >= 3
                sourceComponent: Column {
                    spacing: 18
                    Icon {
                        objectName: "setupFinalIcon"
                        symbol: wizard.model.finalSymbol
                        color: wizard.model.finalColor
                        size: 48
                    }
                    Label {
                        heading: true
                        textFormat: Text.PlainText
                        width: parent.width
                        text: wizard.model.finalTitle
                        font.pixelSize: 17
                        font.weight: Font.Bold
                        color: LauncherStyle.text
                        wrapMode: Text.WordWrap
                    }
                    Label {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: wizard.model.finalDetail
                        font.pixelSize: 13
                        color: LauncherStyle.text
                        wrapMode: Text.WordWrap
                    }
                    Label {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: wizard.model.gameCaption
                        font.pixelSize: 12
                        color: LauncherStyle.muted
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }

        // The navigation row, not on the microphone step. It is made anew
        // when it comes back: a Qt 6.4 row layout that was hidden keeps the
        // places of buttons that turned visible meanwhile.
        Loader {
            Layout.fillWidth: true
            active: wizard.model.showsNavigation
            visible: active
            sourceComponent: RowLayout {
                spacing: 10
                QuietButton {
                    text: wizard.model.laterText
                    onClicked: wizard.model.postponeSetup()
                }
                Item {
                    Layout.fillWidth: true
                }
                QuietButton {
                    visible: wizard.model.showsBack
                    text: wizard.model.backText
                    onClicked: wizard.model.previousSetupStep()
                }
                ProminentButton {
                    visible: wizard.model.showsNext
                    text: wizard.model.nextText
                    onClicked: wizard.model.nextSetupStep()
                }
                ProminentButton {
                    visible: wizard.model.showsFinish
                    text: wizard.model.finishText
                    onClicked: wizard.model.finishSetup()
                }
            }
        }
        // qmllint enable unqualified
    }
}
