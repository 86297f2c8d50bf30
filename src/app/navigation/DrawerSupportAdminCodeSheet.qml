import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Sales

// The support code sheet from the bottom: title, explanation, the masked code, the error, the keypad and
// "Annuleren" / "Ontgrendelen". A tap beside it cancels.
Item {
    id: root
    required property DrawerSupportAdminCodeSheetModel sheet
    visible: sheet.open

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.4
        MouseArea {
            anchors.fill: parent
            onClicked: root.sheet.cancel()
        }
    }

    Rectangle {
        objectName: "drawer-admin-code-sheet"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, root.sheet.sheetMaxWidth)
        height: Math.min(parent.height - root.sheet.sheetMargin, content.implicitHeight + 2 * root.sheet.sheetMargin)
        radius: 20
        color: Theme.surface
        MouseArea {
            anchors.fill: parent
        }

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: root.sheet.sheetMargin
            spacing: 10

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 40
                height: 4
                radius: 2
                color: Theme.outlineVariant
            }
            Label {
                objectName: "drawer-admin-code-title"
                text: root.sheet.title
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Label {
                objectName: "drawer-admin-code-explanation"
                Layout.fillWidth: true
                text: root.sheet.explanation
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.mutedText
            }
            Label {
                objectName: "drawer-admin-code-mask"
                Layout.alignment: Qt.AlignHCenter
                text: root.sheet.mask
                font.pixelSize: 28
                font.letterSpacing: 8
                color: Theme.onSurface
            }
            Label {
                objectName: "drawer-admin-code-error"
                Layout.fillWidth: true
                visible: root.sheet.errorText !== ""
                text: root.sheet.errorText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.error
            }
            PosNumericKeypad {
                id: adminKeypad
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(implicitHeight, root.sheet.keypadMaxHeight)
                size: "regular"
                clearLabel: root.sheet.clearLabel
                keyPrefix: "drawer-admin-key"
                onKeyPressed: value => root.sheet.onKey(value)

                // Digits and Backspace of a physical keyboard, Enter for the submit button, Escape to cancel;
                // the digits are shown as dots only.
                PosKeypadKeys {
                    item: adminKeypad
                    enterEnabled: root.sheet.canSubmit
                    onKeypadKey: value => root.sheet.onKey(value)
                    onEnter: root.sheet.submit()
                    onEscape: root.sheet.cancel()
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: root.sheet.buttonSpacing
                Button {
                    objectName: "drawer-admin-code-cancel"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: root.sheet.buttonHeight
                    enabled: !root.sheet.busy
                    text: root.sheet.cancelLabel
                    font.family: Theme.fontFamily
                    onClicked: root.sheet.cancel()
                }
                Button {
                    id: submit
                    objectName: "drawer-admin-code-submit"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: root.sheet.buttonHeight
                    enabled: root.sheet.canSubmit
                    text: root.sheet.submitLabel
                    font.family: Theme.fontFamily
                    onClicked: root.sheet.submit()
                    contentItem: Item {
                        Label {
                            anchors.centerIn: parent
                            visible: !root.sheet.busy
                            text: submit.text
                            font: submit.font
                            color: submit.enabled ? Theme.onPrimary : Theme.mutedText
                        }
                        BusyIndicator {
                            anchors.centerIn: parent
                            visible: root.sheet.busy
                            running: visible
                            width: 24
                            height: 24
                        }
                    }
                    background: Rectangle {
                        radius: 10
                        color: submit.enabled ? Theme.primary : Theme.surfaceContainerHigh
                    }
                }
            }
        }
    }
}
