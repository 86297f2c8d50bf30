import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// "Venquil afsluiten": asks before the program ends. Closing it any other way than with "Afsluiten"
// cancels.
Dialog {
    id: dialog
    objectName: "exit-dialog"
    required property PosShellPageState page
    required property PosPageFrame frame

    property bool answered: false

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(420, (parent ? parent.width : 420) - 48)
    padding: 24

    onAboutToShow: answered = false
    onClosed: {
        if (!answered)
            page._answerExitDialog(false)
    }

    // Opens and closes with the page's exit question.
    Connections {
        target: dialog.frame
        function onChanged() {
            if (dialog.frame.exitDialogOpen && !dialog.visible)
                dialog.open()
            else if (!dialog.frame.exitDialogOpen && dialog.visible) {
                dialog.answered = true
                dialog.close()
            }
        }
    }

    function answer(confirmed) {
        answered = true
        page._answerExitDialog(confirmed)
    }

    background: Rectangle {
        radius: 16
        color: Theme.card
    }

    contentItem: ColumnLayout {
        spacing: 16
        Label {
            objectName: "exit-dialog-title"
            Layout.fillWidth: true
            text: dialog.frame.exitTitle
            color: Theme.onSurface
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
        }
        Label {
            objectName: "exit-dialog-text"
            Layout.fillWidth: true
            text: dialog.frame.exitText
            color: Theme.onSurface
            font.pixelSize: Theme.fontSizeBody
            wrapMode: Text.WordWrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                id: cancelButton
                objectName: "exit-cancel-button"
                flat: true
                text: dialog.frame.exitCancelText
                contentItem: Label {
                    text: cancelButton.text
                    color: Theme.primary
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.DemiBold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: dialog.answer(false)
            }
            Button {
                id: confirmButton
                objectName: "exit-confirm-button"
                text: dialog.frame.exitConfirmText
                contentItem: Label {
                    text: confirmButton.text
                    color: Theme.onDanger
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.DemiBold
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitWidth: 110
                    implicitHeight: 40
                    radius: 20
                    color: confirmButton.down ? Qt.darker(Theme.danger, 1.15) : Theme.danger
                }
                onClicked: dialog.answer(true)
            }
        }
    }
}
