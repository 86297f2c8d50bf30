import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Kds

// The take-quantity keypad, anchored near the press point: the typed count over the total, the keypad
// (at most 4 digits) and the two buttons. A tap beside it closes it without taking anything.
Popup {
    id: paneel
    required property KdsTicketGridModel grid
    parent: T.Overlay.overlay
    x: grid.takeX
    y: grid.takeY
    width: 300
    padding: 16
    modal: true
    dim: false
    visible: grid.takeOpen
    onClosed: grid.takeCancel()

    background: Rectangle {
        radius: 14
        color: Theme.surface
        border.width: 1
        border.color: Theme.outlineVariant

        Rectangle {
            // The panel's raised shadow.
            z: -1
            anchors.fill: parent
            anchors.topMargin: 6
            anchors.leftMargin: 2
            anchors.rightMargin: -2
            anchors.bottomMargin: -10
            radius: 16
            color: Theme.shadow
            opacity: 0.25
        }
    }

    contentItem: Column {
        id: inhoud
        objectName: "kds-take-paneel"
        spacing: 12

        // Digits and Backspace of a physical keyboard, Enter takes (as the button), Escape closes.
        PosKeypadKeys {
            item: inhoud
            enterEnabled: paneel.grid.takeConfirmEnabled
            onKeypadKey: value => paneel.grid.takeKey(value)
            onEnter: paneel.grid.takeConfirm()
            onEscape: paneel.grid.takeCancel()
        }

        Label {
            objectName: "kds-take-display"
            width: parent.width
            horizontalAlignment: Text.AlignRight
            text: paneel.grid.takeDisplay
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 26
            font.weight: Font.ExtraBold
        }
        PosNumericKeypad {
            width: parent.width
            height: 250
            keyPrefix: "kds-take"
            clearLabel: "Wis"
            telephoneOrder: true
            onKeyPressed: value => paneel.grid.takeKey(value)
        }
        Row {
            anchors.right: parent.right
            spacing: 8

            FlatButton {
                objectName: "kds-take-annuleren"
                text: paneel.grid.cancelLabel
                onClicked: paneel.grid.takeCancel()
            }
            PrimaryButton {
                objectName: "kds-take-bevestigen"
                text: paneel.grid.takeConfirmLabel
                enabled: paneel.grid.takeConfirmEnabled
                onClicked: paneel.grid.takeConfirm()
            }
        }
    }
}
