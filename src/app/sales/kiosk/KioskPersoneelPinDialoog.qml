import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Sales

// The staff PIN prompt of the kiosk: no title, the entry as dots, the keypad, "Annuleren" and "Openen".
Dialog {
    id: dialog
    objectName: "kiosk-pin-dialog"
    required property PosShellPageState page
    required property PosKioskLayerModel model

    modal: true
    anchors.centerIn: T.Overlay.overlay
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: model.pinDialoogBreedte
    padding: Theme.spacing
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody
    visible: page.kioskPinOpen
    onClosed: page._kioskPinAnnuleren()

    background: Rectangle {
        radius: Theme.radius * 2
        color: Theme.card
        border.width: 1
        border.color: Theme.divider
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    contentItem: Column {
        spacing: Theme.spacing

        Rectangle {
            width: parent.width
            height: 52
            radius: Theme.radius
            color: Theme.surfaceContainerLow
            border.width: 1
            border.color: Theme.outlineVariant

            Label {
                objectName: "kiosk-pin-display"
                anchors.centerIn: parent
                text: dialog.page.kioskPinLeeg ? dialog.model.pinPlaatshouder : dialog.page.kioskPinStippen
                color: dialog.page.kioskPinLeeg ? Theme.mutedText : Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: dialog.page.kioskPinLeeg ? Theme.fontSizeBody : Theme.fontSizeTitle
                font.bold: !dialog.page.kioskPinLeeg
                font.letterSpacing: dialog.page.kioskPinLeeg ? 0 : 6
            }
        }
        PosNumericKeypad {
            id: kioskKeypad
            objectName: "kiosk-pin-keypad"
            width: parent.width
            height: dialog.model.pinKeypadHoogte
            clearLabel: "Wis"
            size: "compact"
            keyPrefix: "kiosk-pin"
            onKeyPressed: value => dialog.page._kioskPinToets(value)

            // Digits and Backspace of a physical keyboard, Enter for "Openen", Escape for "Annuleren"; the
            // digits are shown as dots only.
            PosKeypadKeys {
                item: kioskKeypad
                onKeypadKey: value => dialog.page._kioskPinToets(value)
                onEnter: dialog.page._kioskPinOpenen()
                onEscape: dialog.page._kioskPinAnnuleren()
            }
        }
    }

    footer: RowLayout {
        spacing: Theme.spacingSmall

        Item {
            Layout.fillWidth: true
        }
        FlatButton {
            objectName: "kiosk-pin-cancel"
            Layout.bottomMargin: Theme.spacing
            text: dialog.model.pinAnnulerenTekst
            onClicked: dialog.page._kioskPinAnnuleren()
        }
        PrimaryButton {
            objectName: "kiosk-pin-open"
            Layout.rightMargin: Theme.spacing
            Layout.bottomMargin: Theme.spacing
            text: dialog.model.pinOpenenTekst
            onClicked: dialog.page._kioskPinOpenen()
        }
    }
}
