import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls

// The login gate's PIN dialog, for a chosen user or for a code alone; a tap beside it does not close it.
Dialog {
    id: dialog
    objectName: "pos-login-pin-dialog"
    required property PosLoginGateModel viewModel

    modal: true
    anchors.centerIn: T.Overlay.overlay
    closePolicy: Popup.NoAutoClose
    width: viewModel.pinDialogBreedte
    padding: Theme.spacing
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody
    visible: viewModel.pinDialogOpen && viewModel.shown

    background: Rectangle {
        radius: Theme.radius * 2
        color: Theme.card
        border.width: 1
        border.color: Theme.divider
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    header: Label {
        objectName: "pos-login-pin-title"
        text: dialog.viewModel.pinTitel
        color: Theme.onSurface
        elide: Text.ElideRight
        font.pixelSize: Theme.fontSizeTitle
        font.weight: Font.DemiBold
        leftPadding: Theme.spacing
        rightPadding: Theme.spacing
        topPadding: Theme.spacing
    }

    contentItem: Column {
        id: content
        spacing: Theme.spacing

        // Digits and Backspace of a physical keyboard, Enter for "Aanmelden", Escape for "Annuleren"; the
        // typed digits are shown as dots only.
        PosKeypadKeys {
            item: content
            onKeypadKey: value => dialog.viewModel.pinKey(value)
            enterEnabled: dialog.viewModel.aanmeldenMag
            onEnter: dialog.viewModel.submitPin()
            onEscape: dialog.viewModel.cancelPin()
        }

        Rectangle {
            width: parent.width
            height: 52
            radius: Theme.radius
            color: Theme.surfaceContainerLow
            border.width: 1
            border.color: Theme.outlineVariant

            Label {
                objectName: "pos-login-pin-display"
                anchors.centerIn: parent
                text: dialog.viewModel.pinLeeg ? dialog.viewModel.pinPlaatshouder : dialog.viewModel.pinStippen
                color: dialog.viewModel.pinLeeg ? Theme.mutedText : Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: dialog.viewModel.pinLeeg ? Theme.fontSizeBody : Theme.fontSizeTitle
                font.bold: !dialog.viewModel.pinLeeg
                font.letterSpacing: dialog.viewModel.pinLeeg ? 0 : 6
            }
        }
        PosNumericKeypad {
            objectName: "pos-login-pin-keypad"
            width: parent.width
            height: dialog.viewModel.keypadHoogte
            clearLabel: "Wis"
            size: "compact"
            keyPrefix: "pin-login"
            onKeyPressed: value => dialog.viewModel.pinKey(value)
        }
    }

    footer: RowLayout {
        spacing: Theme.spacingSmall

        Item {
            Layout.fillWidth: true
        }
        FlatButton {
            objectName: "pos-login-pin-cancel"
            Layout.bottomMargin: Theme.spacing
            text: dialog.viewModel.annulerenTekst
            onClicked: dialog.viewModel.cancelPin()
        }
        PrimaryButton {
            objectName: "pos-login-pin-submit"
            Layout.rightMargin: Theme.spacing
            Layout.bottomMargin: Theme.spacing
            text: dialog.viewModel.aanmeldenTekst
            enabled: dialog.viewModel.aanmeldenMag
            onClicked: dialog.viewModel.submitPin()
        }
    }
}
