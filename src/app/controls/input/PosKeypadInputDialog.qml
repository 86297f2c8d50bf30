import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls

// The numeric, price and weight dialog: an optional title and helper text, the display box and the keypad,
// then "Annuleren" and the confirm button. Opened through PosInputDialogs; a tap beside it does not close it.
Popup {
    id: dialog
    readonly property alias entry: entryModel

    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: T.Overlay.overlay
    width: entryModel.dialogWidth
    padding: 0

    onClosed: entryModel.cancel()

    // Digits, Backspace, Enter (confirm) and Escape (cancel) of a physical keyboard.
    PosKeypadKeys {
        item: body
        onKeypadKey: value => entryModel.press(value)
        enterEnabled: entryModel.confirmEnabled
        onEnter: entryModel.confirm()
        onEscape: entryModel.cancel()
    }

    PosKeypadInputModel {
        id: entryModel
        screenWidth: body.Window.width
        screenHeight: body.Window.height
        otherContentHeight: header.implicitHeight + 16 + 8 + actions.implicitHeight
    }

    background: Rectangle {
        radius: Theme.radius * 3
        color: Theme.surface
    }

    contentItem: Column {
        id: body
        objectName: entryModel.keyPrefix + "-dialog"

        Column {
            id: header
            x: 20
            width: body.width - 40
            topPadding: 20

            Label {
                objectName: entryModel.keyPrefix + "-title"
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
            Label {
                objectName: entryModel.keyPrefix + "-helper"
                visible: entryModel.helperText !== ""
                width: parent.width
                bottomPadding: 12
                text: entryModel.helperText
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
            Rectangle {
                width: parent.width
                height: display.implicitHeight + 24
                radius: 8
                color: Theme.surfaceContainerHigh
                border.width: 1
                border.color: Theme.outlineVariant

                Label {
                    id: display
                    objectName: entryModel.keyPrefix + "-display"
                    anchors.fill: parent
                    anchors.margins: 12
                    text: entryModel.displayText
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 28
                    font.bold: true
                    elide: Text.ElideLeft
                }
            }
        }
        Item {
            width: 1
            height: 16
        }
        PosNumericKeypad {
            id: keypad
            objectName: entryModel.keyPrefix + "-keypad"
            x: 20
            width: body.width - 40
            height: entryModel.padHeight
            size: "regular"
            clearLabel: "Wis"
            keyPrefix: entryModel.keyPrefix
            telephoneOrder: entryModel.telephoneOrder
            onKeyPressed: value => entryModel.press(value)
        }
        Item {
            width: 1
            height: 8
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
                objectName: entryModel.keyPrefix + "-cancel"
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                text: "Annuleren"
                onClicked: entryModel.cancel()
            }
            PrimaryButton {
                objectName: entryModel.keyPrefix + "-confirm"
                Layout.topMargin: 8
                Layout.bottomMargin: 8
                text: entryModel.confirmLabel
                enabled: entryModel.confirmEnabled
                onClicked: entryModel.confirm()
            }
        }
    }
}
