import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The panel "Apparaten & netwerk": this register in the LAN, the main register's pairing code, the held
// locks, the known registers with their buttons, and the sheets and wizard it opens. Shown by a tab with
// one line: `DevicesNetworkPanel { context: <the back-office context> }`. Every rule lives in
// DevicesNetworkPanelModel.
Rectangle {
    id: root
    objectName: "devices-network-panel"
    property VenquilBackofficeContext context: null
    readonly property alias model: panel
    color: Theme.surface

    DevicesNetworkPanelModel {
        id: panel
        context: root.context
    }

    component InfoRow: RowLayout {
        property string label: ""
        property string value: ""
        property string key: ""
        Layout.fillWidth: true
        Label {
            Layout.preferredWidth: 120
            text: parent.label
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.mutedText
        }
        Label {
            objectName: parent.key
            Layout.fillWidth: true
            text: parent.value
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurface
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true

        ColumnLayout {
            id: column
            x: 24
            y: 24
            width: Math.min(root.width - 48, 820)
            spacing: 10

            Label {
                text: "Apparaten & netwerk"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeHeadline
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Label {
                Layout.fillWidth: true
                text: "Koppel extra kassa’s automatisch via het netwerk. Verkoop en bonnen blijven op elk apparaat."
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.mutedText
            }
            InfoRow {
                label: "Deze kassa"
                value: panel.roleText
                key: "devices-network-rol"
            }
            InfoRow {
                label: "Status"
                value: panel.statusText
                key: "devices-network-status"
            }
            InfoRow {
                label: "Naam"
                value: panel.nameText
                key: "devices-network-naam"
            }
            InfoRow {
                visible: panel.showIp
                label: panel.ipLabel
                value: panel.ipText
                key: "devices-network-ip"
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                PrimaryButton {
                    objectName: "devices-network-instellen"
                    text: "Netwerk instellen"
                    enabled: panel.canManage && !panel.busy
                    onClicked: panel.openWizard()
                }
                SecondaryButton {
                    objectName: "devices-network-testen"
                    text: "Verbinding testen"
                    enabled: panel.canManage && !panel.busy
                    onClicked: panel.testConnection()
                }
                SecondaryButton {
                    objectName: "devices-network-herverbinden"
                    visible: panel.showReconnect
                    text: "Opnieuw verbinden"
                    enabled: panel.canManage && !panel.busy
                    onClicked: panel.reconnect()
                }
            }

            // The main register's pairing code, read from its own store.
            Rectangle {
                objectName: "devices-network-koppelcode-kaart"
                visible: panel.showPairing
                Layout.fillWidth: true
                implicitHeight: pairing.implicitHeight + 32
                radius: Theme.radius
                color: Theme.primaryContainer
                ColumnLayout {
                    id: pairing
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 8
                    Label {
                        objectName: "devices-network-koppelcode"
                        Layout.fillWidth: true
                        text: panel.pairingCodeText
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: 28
                        font.weight: Font.Bold
                        color: Theme.onPrimaryContainer
                    }
                    Label {
                        objectName: "devices-network-koppeladres"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: panel.pairingAddressText
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        color: Theme.onPrimaryContainer
                    }
                    Label {
                        objectName: "devices-network-koppelpogingen"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: panel.pairingAttemptsText
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        color: Theme.onPrimaryContainer
                    }
                    Label {
                        objectName: "devices-network-koppelvenster"
                        visible: text !== ""
                        text: panel.pairingWindowText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        color: Theme.onPrimaryContainer
                    }
                    Label {
                        objectName: "devices-network-koppelvenster-gekoppeld"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: panel.windowPairedText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        color: Theme.onPrimaryContainer
                    }
                    Repeater {
                        model: panel.approvals
                        delegate: ColumnLayout {
                            id: approval
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            spacing: 4
                            Label {
                                objectName: "devices-network-toestemming-vraag-" + approval.index
                                Layout.fillWidth: true
                                text: approval.modelData.vraag
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeBody
                                font.weight: Font.DemiBold
                                color: Theme.onPrimaryContainer
                            }
                            Label {
                                objectName: "devices-network-toestemming-naam-" + approval.index
                                Layout.fillWidth: true
                                visible: text !== ""
                                text: approval.modelData.naam
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeBody
                                color: Theme.onPrimaryContainer
                            }
                            Flow {
                                Layout.fillWidth: true
                                visible: approval.modelData.wacht
                                spacing: 8
                                SecondaryButton {
                                    objectName: "devices-network-toestemming-weigeren-" + approval.index
                                    text: "Weigeren"
                                    enabled: panel.canPair
                                    onClicked: panel.answerApproval(approval.index, false)
                                }
                                PrimaryButton {
                                    objectName: "devices-network-toestemming-toestaan-" + approval.index
                                    text: "Toestaan"
                                    enabled: panel.canPair
                                    onClicked: panel.answerApproval(approval.index, true)
                                }
                            }
                        }
                    }
                    Label {
                        objectName: "devices-network-toestemming-meer"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: panel.turnedAwayText
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        color: Theme.onPrimaryContainer
                    }
                    SecondaryButton {
                        objectName: "devices-network-toestemming-alles-weigeren"
                        visible: panel.canRefuseAll
                        text: "Alles weigeren"
                        onClicked: panel.refuseAllApprovals()
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        SecondaryButton {
                            objectName: "devices-network-nieuwe-code"
                            text: "Nieuwe code"
                            enabled: panel.canPair
                            onClicked: panel.newPairingCode()
                        }
                        SecondaryButton {
                            objectName: "devices-network-koppelvenster-openen"
                            text: "Koppelvenster openen (5 min)"
                            visible: !panel.windowOpen
                            enabled: panel.canPair
                            onClicked: panel.openPairingWindow()
                        }
                        SecondaryButton {
                            objectName: "devices-network-koppelvenster-sluiten"
                            text: "Koppelvenster sluiten"
                            visible: panel.windowOpen
                            enabled: panel.canPair
                            onClicked: panel.closePairingWindow()
                        }
                    }
                }
            }

            ColumnLayout {
                visible: panel.showLockSummary
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 6
                Label {
                    text: "Bezette tafels en bonnen"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeTitle
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                }
                Label {
                    objectName: "devices-network-blokkades"
                    text: panel.lockSummaryText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.onSurface
                }
                SecondaryButton {
                    objectName: "devices-network-blokkades-bekijk"
                    text: "Bekijk en geef vrij"
                    enabled: panel.canManage
                    onClicked: panel.openLockedResources()
                }
            }

            Label {
                Layout.topMargin: 8
                text: "Apparaten"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            ProgressBar {
                Layout.fillWidth: true
                visible: panel.devicesLoading
                indeterminate: true
            }
            Label {
                objectName: "devices-network-lijst-melding"
                Layout.fillWidth: true
                visible: !panel.devicesLoading && (panel.devicesError !== "" || panel.devices.length === 0)
                text: panel.devicesError !== "" ? panel.devicesError : "Nog geen gekoppelde apparaten."
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: panel.devicesError !== "" ? Theme.error : Theme.mutedText
            }
            Repeater {
                model: panel.devices
                delegate: Rectangle {
                    required property var modelData
                    objectName: "device-card-" + modelData.id
                    Layout.fillWidth: true
                    implicitHeight: card.implicitHeight + 24
                    radius: Theme.radius
                    color: Theme.card
                    border.width: 1
                    border.color: Theme.outlineVariant
                    RowLayout {
                        id: card
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 12
                        Rectangle {
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: 36
                            implicitHeight: 36
                            radius: 18
                            color: modelData.isHub ? Theme.primary : Theme.secondaryContainer
                            Label {
                                anchors.centerIn: parent
                                text: modelData.isHub ? "H" : "K"
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeBody
                                font.weight: Font.Bold
                                color: modelData.isHub ? Theme.onPrimary : Theme.onSecondaryContainer
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                objectName: "device-card-" + modelData.id + "-title"
                                Layout.fillWidth: true
                                text: modelData.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeBody
                                font.weight: Font.DemiBold
                                color: Theme.onSurface
                            }
                            Label {
                                objectName: "device-card-" + modelData.id + "-subtitle"
                                Layout.fillWidth: true
                                text: modelData.subtitle
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeCaption
                                color: Theme.mutedText
                            }
                        }
                        ColumnLayout {
                            spacing: 4
                            FlatButton {
                                objectName: "device-card-" + modelData.id + "-herstel"
                                visible: modelData.recover
                                text: "Herstel"
                                onClicked: panel.openRecovery(modelData.id)
                            }
                            FlatButton {
                                objectName: "device-card-" + modelData.id + "-ontkoppelen"
                                visible: modelData.disconnect
                                text: "Ontkoppelen"
                                onClicked: panel.askDisconnect(modelData.id)
                            }
                            FlatButton {
                                objectName: "device-card-" + modelData.id + "-verwijderen"
                                visible: modelData.remove
                                text: "Verwijder offline apparaat"
                                onClicked: panel.askRemove(modelData.id)
                            }
                        }
                    }
                }
            }
            PrimaryButton {
                objectName: "devices-network-promote"
                Layout.topMargin: 12
                visible: panel.showPromote
                enabled: panel.canManage && !panel.busy
                text: "Deze kassa hoofdkassa maken"
                onClicked: panel.askPromote()
            }
        }
    }

    DevicesNetworkConfirmDialog {
        objectName: "devices-network-bevestig"
        shown: panel.confirmOpen
        title: panel.confirmTitle
        text: panel.confirmText
        confirmLabel: panel.confirmButton
        needsPin: panel.confirmNeedsPin
        pin: panel.confirmPin
        onPinEdited: value => panel.confirmPin = value
        onAnswered: yes => panel.answerConfirm(yes)
    }

    HubLockedResourcesSheet {
        sheet: panel.lockedSheet
    }
    DevicesNetworkRecoverySheet {
        sheet: panel.recoverySheet
    }

    NetworkSetupWizardPage {
        wizard: panel.wizard
    }
}
