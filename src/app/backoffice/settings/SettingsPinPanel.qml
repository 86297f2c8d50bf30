import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The "Pin / terminal" panel: the provider choice and the part of the chosen provider, in one scrolling
// column of at most 680 wide. Every rule and text lives in SettingsPinPanelModel.
Flickable {
    id: root
    objectName: "settings-pin-panel"
    property alias context: panel.context
    readonly property alias model: panel

    contentWidth: width
    contentHeight: column.implicitHeight + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

    SettingsPinPanelModel {
        id: panel
    }

    Column {
        id: column
        x: 24
        y: 24
        width: Math.min(680, root.width - 48)
        spacing: 16

        SettingsSection {
            key: "settings-pin"
            title: "Pin / terminal"
            help: panel.explanation
            VenquilAdminKeuze {
                width: parent.width
                wideOptions: true
                keyPrefix: "settings-pin-provider-"
                options: panel.providerOptions
                selected: panel.providerCode
                onChosen: value => panel.chooseProvider(value)
            }
        }

        // MultiSafepay
        Column {
            width: parent.width
            spacing: 12
            visible: panel.providerCode === "multisafepay"
            SettingsNote {
                objectName: "settings-pin-msp-melding"
                visible: panel.mspNotice !== ""
                text: panel.mspNotice
                color: Theme.warning
            }
            SettingsDropDown {
                objectName: "settings-pin-snelkeuze"
                visible: panel.terminalOptions.length > 0
                label: "Snelkeuze pinterminal"
                help: "Terminals ingevoerd via de portal."
                options: panel.terminalOptions
                selected: panel.terminalSelected
                onChosen: value => panel.chooseTerminal(value)
            }
        }

        // SmartPOS
        SettingsSection {
            visible: panel.providerCode === "msp_app2app"
            title: "MSP SmartPOS — app-to-app (zelfde device)"
            help: "Stuurt betalingen via Android Intent naar de MSP SmartPOS app op hetzelfde apparaat. Geschikt voor all-in-one Sunmi kassa's."
            SettingsDropDown {
                objectName: "settings-pin-app-variant"
                label: "App-variant"
                help: "Kies de MSP app die op dit apparaat is geïnstalleerd."
                options: panel.app2appOptions
                selected: panel.app2appPackage
                onChosen: value => panel.chooseApp2AppPackage(value)
            }
        }

        // Viva
        SettingsSection {
            visible: panel.providerCode === "viva"
            title: "Viva Wallet — terminal id"
            help: "Loopt altijd via de Cloud Terminal API (geen IP/poort nodig). Terminal id vind je in de Viva Terminal-app onder More > About > \"Source Terminal ID\"."
            Row {
                width: parent.width
                spacing: 12
                PosTextFormField {
                    objectName: "settings-pin-viva-id"
                    width: parent.width - vivaSave.width - 12
                    label: "Terminal id"
                    controller: panel.vivaTerminal
                    onChanged: panel.saveViva()
                }
                PrimaryButton {
                    id: vivaSave
                    objectName: "settings-pin-viva-opslaan"
                    text: "Opslaan"
                    onClicked: panel.saveViva()
                }
            }
        }

        // CCV
        SettingsSection {
            visible: panel.providerCode === "ccv_its"
            key: "settings-ccv"
            title: "CCV ITS — lokale LAN-koppeling"
            help: "Verbindt direct via TCP/IP op het lokale netwerk. Geen internetverbinding vereist."
            PosTextFormField {
                objectName: "settings-ccv-ip"
                width: parent.width
                label: "Terminal IP-adres"
                controller: panel.ccvIp
            }
            Row {
                width: parent.width
                spacing: 12
                PosIntFormField {
                    objectName: "settings-ccv-betaalpoort"
                    width: (parent.width - 12) / 2
                    label: "Betaalpoort"
                    controller: panel.ccvPayPort
                }
                PosIntFormField {
                    objectName: "settings-ccv-adminpoort"
                    width: (parent.width - 12) / 2
                    label: "Admin-poort"
                    controller: panel.ccvAdminPort
                }
            }
            PosTextFormField {
                objectName: "settings-ccv-werkstation"
                width: parent.width
                label: "Werkstation ID"
                controller: panel.ccvWorkStation
            }
            SettingsNote {
                text: "Uniek per kassa bij meerdere kassa's op één terminal."
            }
            PosIntFormField {
                objectName: "settings-ccv-luisterpoort"
                width: parent.width
                label: "POS luisterpoort (Channel 1)"
                controller: panel.ccvListenPort
            }
            SettingsNote {
                text: "Poort waarop de kassa luistert voor hartslag-berichten van de terminal. Terminal verbindt terug naar kassa-IP:poort."
            }
            SettingsSwitch {
                objectName: "settings-ccv-retour"
                text: "Retour pinnen ingeschakeld"
                subtitle: "Alleen activeren nadat CCV dit in uw contract heeft bevestigd."
                subtitleColor: Theme.warning
                checked: panel.ccvRefund
                onToggled: on => panel.ccvRefund = on
            }
            Row {
                spacing: 12
                PrimaryButton {
                    objectName: "settings-ccv-opslaan"
                    text: "Opslaan"
                    onClicked: panel.saveCcv()
                }
                SecondaryButton {
                    objectName: "settings-ccv-test"
                    text: panel.ccvTestRunning ? "Bezig…" : "Verbinding testen"
                    enabled: !panel.ccvTestRunning
                    onClicked: panel.testCcv()
                }
                BusyIndicator {
                    width: 28
                    height: 28
                    anchors.verticalCenter: parent.verticalCenter
                    visible: panel.ccvTestRunning
                    running: panel.ccvTestRunning
                }
            }
            SettingsNote {
                objectName: "settings-ccv-test-resultaat"
                visible: panel.ccvTestResult !== ""
                text: panel.ccvTestResult
                color: panel.ccvTestOk ? Theme.success : Theme.warning
            }
        }
    }
}
