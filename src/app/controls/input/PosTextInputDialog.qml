import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls

// The text dialog: an optional title, the field the on-screen keyboard edits (it shows its caret but takes
// no system keyboard), the keyboard, then "Annuleren" and the confirm button. A tap beside it cancels.
Popup {
    id: dialog
    readonly property alias entry: entryModel

    modal: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    anchors.centerIn: T.Overlay.overlay
    width: entryModel.dialogWidth
    padding: 0

    onOpened: field.forceActiveFocus()
    onClosed: entryModel.cancel()

    PosTextInputModel {
        id: entryModel
        screenWidth: body.Window.width
        screenHeight: body.Window.height
        otherContentHeight: header.implicitHeight + 12 + actions.implicitHeight
    }

    background: Rectangle {
        radius: Theme.radius * 3
        color: Theme.surface
    }

    contentItem: Column {
        id: body
        objectName: "text-input-dialog"

        Column {
            id: header
            x: 20
            width: body.width - 40
            topPadding: 20

            Label {
                objectName: "text-input-title"
                visible: entryModel.title !== ""
                width: parent.width
                bottomPadding: 12
                text: entryModel.title
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            TextField {
                id: field
                objectName: "text-input-field"
                width: parent.width
                text: entryModel.initialValue
                placeholderText: entryModel.hint
                readOnly: true
                echoMode: entryModel.obscure ? TextInput.Password : TextInput.Normal
                passwordCharacter: "\u2022"
                passwordMaskDelay: 0
                cursorVisible: activeFocus
                // The physical keyboard types through the same edits as the keys below.
                Keys.onPressed: event => event.accepted = keyboard.hardwareKey(event)
                leftPadding: 12
                rightPadding: 12
                topPadding: 14
                bottomPadding: 14
                color: Theme.onSurface
                placeholderTextColor: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeSubtitle
                background: Rectangle {
                    radius: 4
                    color: Theme.surface
                    border.width: field.activeFocus ? 2 : 1
                    border.color: field.activeFocus ? Theme.primary : Theme.outline
                }
            }
        }
        Item {
            width: 1
            height: 12
        }
        OnscreenKeyboard {
            id: keyboard
            objectName: "text-input-keyboard"
            x: 20
            width: body.width - 40
            height: entryModel.padHeight
            target: field
            mode: "text"
            extraKey: ","
            onEnter: entryModel.confirm(field.text)
            onCloseRequested: entryModel.cancel()
        }
        RowLayout {
            id: actions
            x: 16
            width: body.width - 32
            spacing: 8

            Item {
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.bottomMargin: 8
            }
            FlatButton {
                objectName: "text-input-cancel"
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                text: "Annuleren"
                onClicked: entryModel.cancel()
            }
            PrimaryButton {
                objectName: "text-input-confirm"
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                text: entryModel.confirmLabel
                onClicked: entryModel.confirm(field.text)
            }
        }
    }
}
