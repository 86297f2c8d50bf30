import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls

// The first-PIN dialog: the new PIN twice, on the keypad or a physical keyboard. A tap beside it does not
// close it; "Later" does.
Dialog {
    id: dialog
    objectName: "eerste-pincode-dialoog"
    required property EerstePincodeDialoogModel viewModel

    modal: true
    anchors.centerIn: T.Overlay.overlay
    closePolicy: Popup.NoAutoClose
    padding: Theme.spacing
    width: viewModel.inhoudBreedte + leftPadding + rightPadding
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody
    visible: viewModel.open
    // The dialog takes the keyboard focus when it opens.
    onOpened: keys.forceActiveFocus()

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
        objectName: "eerste-pincode-titel"
        text: dialog.viewModel.titel
        color: Theme.onSurface
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontSizeTitle
        font.weight: Font.DemiBold
        leftPadding: Theme.spacing
        rightPadding: Theme.spacing
        topPadding: Theme.spacing
    }

    contentItem: FocusScope {
        id: keys
        implicitWidth: dialog.viewModel.inhoudBreedte
        implicitHeight: column.implicitHeight
        focus: true

        // Digits and Backspace of a physical keyboard, Enter for the step button (nothing below four digits);
        // other keys, Escape included, go on to the screen. The digits are shown as dots only.
        PosKeypadKeys {
            item: column
            escapeCancels: false
            onKeypadKey: value => dialog.viewModel.key(value)
            enterEnabled: dialog.viewModel.verderMag
            onEnter: dialog.viewModel.verder()
        }

        Column {
            id: column
            width: dialog.viewModel.inhoudBreedte
            spacing: Theme.spacing

            Label {
                objectName: "eerste-pincode-instructie"
                width: parent.width
                text: dialog.viewModel.instructie
                color: Theme.onSurface
                wrapMode: Text.Wrap
            }
            Rectangle {
                objectName: "eerste-pincode-veld"
                width: parent.width
                height: 52
                radius: Theme.radius
                color: Theme.surfaceContainerLow
                border.width: dialog.viewModel.error.length > 0 ? 2 : 1
                border.color: dialog.viewModel.error.length > 0 ? Theme.error : Theme.outlineVariant

                Label {
                    objectName: "eerste-pincode-display"
                    anchors.centerIn: parent
                    text: dialog.viewModel.leeg ? dialog.viewModel.plaatshouder : dialog.viewModel.stippen
                    color: dialog.viewModel.leeg ? Theme.mutedText : Theme.onSurface
                    font.pixelSize: dialog.viewModel.leeg ? Theme.fontSizeBody : Theme.fontSizeTitle
                    font.bold: !dialog.viewModel.leeg
                    font.letterSpacing: dialog.viewModel.leeg ? 0 : 6
                }
            }
            Label {
                objectName: "eerste-pincode-fout"
                width: parent.width
                visible: text.length > 0
                text: dialog.viewModel.error
                color: Theme.error
                wrapMode: Text.Wrap
            }
            PosNumericKeypad {
                objectName: "eerste-pincode-keypad"
                width: parent.width
                height: dialog.viewModel.keypadHoogte
                clearLabel: "Wis"
                size: "compact"
                keyPrefix: "eerste-pincode"
                onKeyPressed: value => dialog.viewModel.key(value)
            }
            Label {
                objectName: "eerste-pincode-noot"
                width: parent.width
                text: dialog.viewModel.noot
                color: Theme.mutedText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontSizeCaption
            }
        }
    }

    footer: RowLayout {
        spacing: Theme.spacingSmall

        Item {
            Layout.fillWidth: true
        }
        FlatButton {
            objectName: "eerste-pincode-later"
            Layout.bottomMargin: Theme.spacing
            text: dialog.viewModel.laterTekst
            enabled: dialog.viewModel.laterMag
            onClicked: dialog.viewModel.later()
        }
        PrimaryButton {
            objectName: "eerste-pincode-verder"
            Layout.rightMargin: Theme.spacing
            Layout.bottomMargin: Theme.spacing
            text: dialog.viewModel.verderTekst
            enabled: dialog.viewModel.verderMag
            onClicked: dialog.viewModel.verder()
        }
    }
}
