import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Backoffice

// The dialog of one payment method ("Nieuwe betaalwijze" / "Betaalwijze bewerken"); shown while `dialog`
// is set. Nothing is stored before "Opslaan".
Popup {
    id: root
    objectName: "payment-method-dialog"
    property PaymentMethodDialogModel dialog: null

    parent: T.Overlay.overlay
    modal: true
    visible: dialog !== null
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    onClosed: if (dialog) dialog.cancel()
    width: VenquilAdmin.venquilAdminDialogWidth(parent ? parent.width : 800, 420)
    height: Math.min((parent ? parent.height : 600) - 48, content.implicitHeight + 120)
    x: ((parent ? parent.width : 800) - width) / 2
    y: ((parent ? parent.height : 600) - height) / 2
    background: Rectangle {
        radius: 16
        color: Theme.surface
    }

    Label {
        id: titleLabel
        text: root.dialog ? root.dialog.title : ""
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeTitle
        color: Theme.onSurface
    }
    Flickable {
        id: scroll
        anchors.top: titleLabel.bottom
        anchors.topMargin: 12
        anchors.bottom: buttons.top
        anchors.bottomMargin: 12
        width: parent.width
        contentWidth: width
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        Column {
            id: content
            width: scroll.width - 8
            spacing: 12
            visible: root.dialog !== null

            Label {
                text: "Naam"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeDetail
                color: Theme.onSurface
            }
            FormTextField {
                objectName: "payment-method-name-field"
                width: parent.width
                text: root.dialog ? root.dialog.name : ""
                onTextEdited: root.dialog.name = text
            }
            SettingsDropDown {
                objectName: "payment-method-behavior-field"
                label: "Soort"
                enabled: root.dialog !== null && root.dialog.behaviorEnabled
                options: root.dialog ? root.dialog.behaviorItems : []
                selected: root.dialog ? root.dialog.behavior : ""
                onChosen: value => root.dialog.behavior = value
            }
            Column {
                width: parent.width
                spacing: 4
                visible: root.dialog !== null && root.dialog.showDrawerFields
                Label {
                    text: "Ladesaldo-naam"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeDetail
                    color: Theme.onSurface
                }
                FormTextField {
                    objectName: "payment-method-drawer-label-field"
                    width: parent.width
                    placeholderText: "bijv. Contant in lade, Pin ontvangen"
                    text: root.dialog ? root.dialog.drawerLabel : ""
                    onTextEdited: root.dialog.drawerLabel = text
                }
            }
            SettingsDropDown {
                objectName: "payment-method-change-drawer-field"
                visible: root.dialog !== null && root.dialog.showChangeDrawer
                label: "Wisselgeld uit lade"
                options: root.dialog ? root.dialog.changeDrawerItems : []
                selected: root.dialog ? root.dialog.changeDrawer : ""
                onChosen: value => root.dialog.changeDrawer = value
            }
            SettingsDropDown {
                objectName: "payment-method-receipt-drawer-field"
                visible: root.dialog !== null && root.dialog.showDrawerFields
                label: "Ontvangst-ladesaldo (bundelen naar)"
                help: "Kies een andere betaalwijze om ontvangsten samen te boeken. Leeg = eigen ladesaldo."
                options: root.dialog ? root.dialog.receiptDrawerItems : []
                selected: root.dialog ? root.dialog.receiptDrawer : ""
                onChosen: value => root.dialog.receiptDrawer = value
            }
            SettingsSwitch {
                objectName: "payment-method-active-field"
                text: "Actief (zichtbaar op afrekenscherm)"
                checked: root.dialog ? root.dialog.isActive : false
                onToggled: on => root.dialog.isActive = on
            }
            SettingsSwitch {
                objectName: "payment-method-allow-negative-field"
                visible: root.dialog !== null && root.dialog.showAllowNegative
                text: "Negatief pinnen toestaan (retour)"
                subtitle: "Sta toe dat deze betaalwijze geld terugboekt bij een negatief totaal. Contant kan altijd retour."
                checked: root.dialog ? root.dialog.allowNegative : false
                onToggled: on => root.dialog.allowNegative = on
            }
            SettingsSwitch {
                objectName: "payment-method-opens-drawer-field"
                text: "Kassalade openen"
                subtitle: "Opent bij het afrekenen de kassalade. Werkt alleen als er bij Printers & apparaten een lade is ingesteld."
                checked: root.dialog ? root.dialog.opensCashDrawer : false
                onToggled: on => root.dialog.opensCashDrawer = on
            }
            SettingsSwitch {
                objectName: "payment-method-rounds-field"
                text: "Afronden op 5 cent"
                subtitle: "Het te betalen bedrag wordt afgerond op 5 cent: € 5,03 wordt € 5,05, € 5,02 wordt € 5,00. Gebruikelijk bij contant. Het verschil staat apart op de bon en in het Z-rapport."
                checked: root.dialog ? root.dialog.roundsToFiveCents : false
                onToggled: on => root.dialog.roundsToFiveCents = on
            }
            SettingsSwitch {
                objectName: "payment-method-quick-checkout-field"
                text: "Snel afrekenen"
                subtitle: "Toont een directe knop links van \"Afrekenen\" op het POS-scherm. Er kan er maar één actief zijn."
                checked: root.dialog ? root.dialog.isQuickCheckout : false
                onToggled: on => root.dialog.isQuickCheckout = on
            }
            SettingsDropDown {
                objectName: "payment-method-terminal-field"
                visible: root.dialog !== null && root.dialog.showTerminalSelector
                label: "Terminal koppeling (dit apparaat)"
                help: "Kies welke betaalautomaat deze knop aanstuurt. Instelling geldt alleen voor dit kassaapparaat."
                options: root.dialog ? root.dialog.terminalItems : []
                selected: root.dialog ? root.dialog.providerOverride : ""
                onChosen: value => root.dialog.providerOverride = value
            }
            Label {
                width: parent.width
                visible: root.dialog !== null && root.dialog.isBuiltIn
                text: "Dit is een standaard betaalwijze: het afrekengedrag ligt vast en de betaalwijze kan niet worden verwijderd, alleen gedeactiveerd."
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.mutedText
            }
        }
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 8
        FlatButton {
            objectName: "payment-method-cancel-button"
            text: "Annuleren"
            onClicked: root.dialog.cancel()
        }
        PrimaryButton {
            objectName: "payment-method-save-button"
            text: "Opslaan"
            onClicked: root.dialog.submit()
        }
    }
}
