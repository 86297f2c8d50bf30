import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The full page "Netwerk instellen" over the whole window: the current role, the choice of path, the LAN
// search, an address typed by hand and the end; the busy view replaces the step while work runs. The
// pairing code is asked with a digits-only prompt. Every rule lives in NetworkSetupWizardModel.
Popup {
    id: page
    objectName: "netwerk-setup-pagina"
    required property NetworkSetupWizardModel wizard

    parent: T.Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: 0
    visible: wizard.open
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody

    background: Rectangle {
        color: Theme.background
    }

    Connections {
        target: page.wizard
        function onCodeWanted() {
            PosInputDialogs.showPosNumericInput(page.contentItem, {
                "title": "Koppelcode",
                "helperText": "De zes cijfers op het scherm van de hoofdkassa (Opties → Apparaten & netwerk).",
                "confirmLabel": "Koppelen",
                "maxLength": 6
            }, code => page.wizard.codeAnswered(code))
        }
    }

    component StepButton: PrimaryButton {
        Layout.fillWidth: true
    }
    component StepText: Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        color: Theme.onSurface
    }
    component ErrorText: Label {
        objectName: "netwerk-setup-fout"
        Layout.fillWidth: true
        visible: text !== ""
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        color: Theme.error
    }

    contentItem: Item {
        AppBar {
            id: bar
            anchors.left: parent.left
            anchors.right: parent.right
            Label {
                objectName: "netwerk-setup-titel"
                Layout.fillWidth: true
                text: "Netwerk instellen"
                color: Theme.appBarForeground
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
            }
        }

        Flickable {
            anchors.top: bar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            contentHeight: steps.implicitHeight + 2 * Theme.spacingLarge
            clip: true

            ColumnLayout {
                id: steps
                x: (parent.width - width) / 2
                y: Theme.spacingLarge
                width: Math.min(page.width - 2 * Theme.spacingLarge, Theme.formMaxWidth)
                spacing: Theme.spacing

                // Busy.
                ColumnLayout {
                    objectName: "netwerk-setup-bezig"
                    visible: page.wizard.busy
                    Layout.fillWidth: true
                    spacing: Theme.spacing
                    BusyIndicator {
                        Layout.alignment: Qt.AlignHCenter
                        running: page.wizard.busy
                    }
                    StepText {
                        objectName: "netwerk-setup-bezig-tekst"
                        text: page.wizard.busyText
                    }
                    StepText {
                        objectName: "netwerk-setup-bezig-subtekst"
                        text: page.wizard.busySubText
                        color: Theme.mutedText
                    }
                }

                // currentStatus
                ColumnLayout {
                    objectName: "netwerk-setup-stap-status"
                    visible: !page.wizard.busy && page.wizard.step === "currentStatus"
                    Layout.fillWidth: true
                    spacing: Theme.spacing
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 64
                        implicitHeight: 64
                        radius: 32
                        color: page.wizard.statusIsSatellite ? Theme.secondaryContainer : Theme.primary
                        Label {
                            anchors.centerIn: parent
                            text: page.wizard.statusIsSatellite ? "K" : "H"
                            font.family: Theme.fontFamily
                            font.pixelSize: 28
                            font.weight: Font.Bold
                            color: page.wizard.statusIsSatellite ? Theme.onSecondaryContainer : Theme.onPrimary
                        }
                    }
                    StepText {
                        objectName: "netwerk-setup-status-titel"
                        text: page.wizard.statusTitle
                        font.weight: Font.DemiBold
                    }
                    StepText {
                        visible: text !== ""
                        text: page.wizard.statusEndpoint
                        color: Theme.mutedText
                    }
                    StepButton {
                        objectName: "netwerk-setup-bevestig-hoofdkassa"
                        visible: !page.wizard.statusIsSatellite
                        text: "Opnieuw bevestigen als hoofdkassa"
                        onClicked: page.wizard.makeThisHub()
                    }
                    StepButton {
                        objectName: "netwerk-setup-rol-wijzigen"
                        text: page.wizard.statusIsSatellite ? "Netwerk opnieuw instellen" : "Rol wijzigen…"
                        onClicked: page.wizard.toChoosePath()
                    }
                    SecondaryButton {
                        objectName: "netwerk-setup-sluiten"
                        Layout.fillWidth: true
                        text: "Sluiten"
                        onClicked: page.wizard.close()
                    }
                }

                // choosePath
                ColumnLayout {
                    objectName: "netwerk-setup-stap-keuze"
                    visible: !page.wizard.busy && page.wizard.step === "choosePath"
                    Layout.fillWidth: true
                    spacing: Theme.spacing
                    StepText {
                        text: "Hoe wilt u deze kassa gebruiken?"
                        font.pixelSize: Theme.fontSizeTitle
                        font.weight: Font.DemiBold
                    }
                    StepButton {
                        objectName: "netwerk-setup-maak-hoofdkassa"
                        text: "Deze kassa hoofdkassa maken"
                        onClicked: page.wizard.makeThisHub()
                    }
                    StepButton {
                        objectName: "netwerk-setup-verbinden"
                        text: "Verbinden met bestaande hoofdkassa"
                        onClicked: page.wizard.connectExisting()
                    }
                    SecondaryButton {
                        Layout.fillWidth: true
                        text: "Annuleren"
                        onClicked: page.wizard.close()
                    }
                    ErrorText {
                        text: page.wizard.errorText
                    }
                }

                // discoverHub
                ColumnLayout {
                    objectName: "netwerk-setup-stap-zoeken"
                    visible: !page.wizard.busy && page.wizard.step === "discoverHub"
                    Layout.fillWidth: true
                    spacing: Theme.spacing
                    StepText {
                        objectName: "netwerk-setup-zoek-kop"
                        text: page.wizard.discoverHeading
                        font.pixelSize: Theme.fontSizeTitle
                        font.weight: Font.DemiBold
                    }
                    Rectangle {
                        visible: page.wizard.errorText !== ""
                        Layout.fillWidth: true
                        implicitHeight: errorCard.implicitHeight + 24
                        radius: Theme.radius
                        color: Theme.errorContainer
                        ColumnLayout {
                            id: errorCard
                            x: 12
                            y: 12
                            width: parent.width - 24
                            ErrorText {
                                text: page.wizard.errorText
                                color: Theme.onErrorContainer
                            }
                            StepText {
                                objectName: "netwerk-setup-fout-hint"
                                visible: text !== ""
                                text: page.wizard.errorHint
                                color: Theme.onErrorContainer
                                font.pixelSize: Theme.fontSizeCaption
                            }
                        }
                    }
                    Repeater {
                        model: page.wizard.found
                        delegate: Rectangle {
                            required property var modelData
                            objectName: "netwerk-setup-gevonden-" + modelData.index
                            Layout.fillWidth: true
                            implicitHeight: 64
                            radius: Theme.radius
                            color: Theme.card
                            border.width: 1
                            border.color: Theme.outlineVariant
                            Column {
                                anchors.left: parent.left
                                anchors.leftMargin: 16
                                anchors.right: arrow.left
                                anchors.verticalCenter: parent.verticalCenter
                                Label {
                                    objectName: "netwerk-setup-gevonden-" + modelData.index + "-titel"
                                    width: parent.width
                                    text: modelData.title
                                    elide: Text.ElideRight
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSizeBody
                                    font.weight: Font.DemiBold
                                    color: Theme.onSurface
                                }
                                Label {
                                    objectName: "netwerk-setup-gevonden-" + modelData.index + "-omschrijving"
                                    width: parent.width
                                    text: modelData.subtitle
                                    elide: Text.ElideRight
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSizeCaption
                                    color: Theme.mutedText
                                }
                            }
                            Label {
                                id: arrow
                                anchors.right: parent.right
                                anchors.rightMargin: 16
                                anchors.verticalCenter: parent.verticalCenter
                                text: "\u203A"
                                font.pixelSize: 28
                                color: Theme.mutedText
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: page.wizard.chooseFound(modelData.index)
                            }
                        }
                    }
                    StepButton {
                        objectName: "netwerk-setup-handmatig"
                        text: "Handmatig IP-adres invoeren"
                        onClicked: page.wizard.toManualIp()
                    }
                    SecondaryButton {
                        objectName: "netwerk-setup-opnieuw-zoeken"
                        Layout.fillWidth: true
                        text: "Opnieuw zoeken"
                        onClicked: page.wizard.runDiscovery()
                    }
                    SecondaryButton {
                        objectName: "netwerk-setup-zoeken-annuleren"
                        Layout.fillWidth: true
                        text: "Annuleren"
                        onClicked: page.wizard.close()
                    }
                }

                // manualIp
                ColumnLayout {
                    objectName: "netwerk-setup-stap-adres"
                    visible: !page.wizard.busy && page.wizard.step === "manualIp"
                    Layout.fillWidth: true
                    spacing: Theme.spacing
                    StepText {
                        text: "Adres van de hoofdkassa"
                        font.pixelSize: Theme.fontSizeTitle
                        font.weight: Font.DemiBold
                    }
                    StepText {
                        text: "Voer het IP-adres van de hoofdkassa in. Open Venquil op de hoofdkassa en kijk bij Opties → Apparaten & Netwerk om het adres te zien."
                        color: Theme.mutedText
                    }
                    PosTextFormField {
                        objectName: "netwerk-setup-adres"
                        Layout.fillWidth: true
                        label: "IP-adres (bijv. http://192.168.1.20:8765)"
                        controller: PosTextController {
                            text: page.wizard.manualAddress
                        }
                        onChanged: text => page.wizard.manualAddress = text
                    }
                    StepButton {
                        objectName: "netwerk-setup-test-adres"
                        text: "Verbinding testen"
                        onClicked: page.wizard.testManualIp()
                    }
                    ErrorText {
                        text: page.wizard.errorText
                    }
                    SecondaryButton {
                        objectName: "netwerk-setup-terug-zoeken"
                        Layout.fillWidth: true
                        text: "Terug naar zoeken"
                        onClicked: page.wizard.backToSearch()
                    }
                }

                // done
                ColumnLayout {
                    objectName: "netwerk-setup-stap-klaar"
                    visible: !page.wizard.busy && page.wizard.step === "done"
                    Layout.fillWidth: true
                    spacing: Theme.spacing
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 64
                        implicitHeight: 64
                        radius: 32
                        color: Theme.success
                        Label {
                            anchors.centerIn: parent
                            text: "\u2713"
                            font.family: Theme.fontFamily
                            font.pixelSize: 32
                            font.weight: Font.Bold
                            color: Theme.onSuccess
                        }
                    }
                    StepText {
                        objectName: "netwerk-setup-klaar-tekst"
                        text: page.wizard.doneMessage
                        font.pixelSize: Theme.fontSizeTitle
                        font.weight: Font.Bold
                    }
                    StepButton {
                        objectName: "netwerk-setup-klaar-sluiten"
                        text: "Sluiten"
                        onClicked: page.wizard.closeDone()
                    }
                }
            }
        }
    }
}
