import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Support
import Venquil.Controls
import Venquil.Backoffice

// The start-up update prompt of the sales page: 4 s after the first frame, the new version's notes with
// "Later" / "Nu installeren", then the manager PIN, then the shared install progress.
Item {
    id: view
    objectName: "startup-update-prompt"
    property VenquilBackofficeContext context: null
    // The sales page starts it; tests may start it at once.
    property int delayMs: promptModel.startDelayMs
    property bool autoStart: true
    readonly property alias prompt: promptModel
    anchors.fill: parent

    UpdateInstallFlow { id: installFlow; context: view.context }
    StartupUpdatePrompt { id: promptModel; context: view.context; flow: installFlow }
    ManagerPinModel { id: pinModel }
    UpdateInstallDialog { flow: installFlow }

    Timer {
        interval: view.delayMs
        running: view.autoStart && view.context !== null
        repeat: false
        onTriggered: promptModel.maybeShow()
    }

    SupportDialogFrame {
        id: startupDialog
        objectName: "startup-update-dialog"
        opened: promptModel.dialogOpen
        closeOnScrim: false
        Column {
            width: parent.width
            spacing: Theme.spacing
            Label {
                objectName: "startup-update-title"
                width: parent.width
                text: promptModel.title
                font.bold: true
                font.pixelSize: Theme.fontSizeTitle
                color: Theme.onSurface
                wrapMode: Text.Wrap
            }
            Flickable {
                width: parent.width
                height: Math.min(notesView.implicitHeight, 260)
                contentHeight: notesView.implicitHeight
                clip: true
                UpdateReleaseNotes { id: notesView; width: parent.width; notesModel: promptModel.notes }
            }
            Rectangle {
                width: parent.width
                radius: Theme.radius
                color: Theme.infoContainer
                implicitHeight: reminder.implicitHeight + 2 * Theme.spacingSmall
                Label {
                    id: reminder
                    x: Theme.spacingSmall
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 2 * Theme.spacingSmall
                    text: promptModel.reminderText
                    color: Theme.onInfoContainer
                    wrapMode: Text.Wrap
                }
            }
            Row {
                anchors.right: parent.right
                spacing: Theme.spacingSmall
                FlatButton { objectName: "startup-update-later"; text: promptModel.laterText; onClicked: promptModel.later() }
                PrimaryButton {
                    objectName: "startup-update-install"
                    text: promptModel.installText
                    onClicked: {
                        pinModel.reset()
                        promptModel.installNow()
                    }
                }
            }
        }
    }

    SupportDialogFrame {
        id: pinDialog
        objectName: "update-pin-dialog"
        opened: promptModel.pinOpen
        closeOnScrim: false
        dialogWidth: 280
        Column {
            width: parent.width
            spacing: Theme.spacingSmall
            Label { text: pinModel.title; font.bold: true; color: Theme.onSurface; width: parent.width; wrapMode: Text.Wrap }
            Label { text: pinModel.hint; font.pixelSize: Theme.fontSizeCaption; color: Theme.mutedText; width: parent.width; wrapMode: Text.Wrap }
            Label {
                objectName: "update-pin-display"
                anchors.horizontalCenter: parent.horizontalCenter
                text: pinModel.display
                font.pixelSize: pinModel.pinEntered ? Theme.fontSizeHeadline : Theme.fontSizeBody
                font.letterSpacing: pinModel.pinEntered ? 6 : 0
                color: Theme.onSurface
            }
            PosNumericKeypad {
                id: updatePinKeypad
                objectName: "update-pin-keypad"
                width: parent.width
                height: 220
                clearLabel: pinModel.clearLabel
                size: "compact"
                keyPrefix: "update-pin"
                onKeyPressed: value => pinModel.press(value)

                // Digits and Backspace of a physical keyboard, Enter for the confirm button, Escape to cancel;
                // the digits are shown as dots only.
                PosKeypadKeys {
                    item: updatePinKeypad
                    enterEnabled: pinModel.canConfirm
                    onKeypadKey: value => pinModel.press(value)
                    onEnter: promptModel.confirmPin(pinModel.pin)
                    onEscape: promptModel.cancelPin()
                }
            }
            Row {
                anchors.right: parent.right
                spacing: Theme.spacingSmall
                FlatButton { objectName: "update-pin-cancel"; text: pinModel.cancelText; onClicked: promptModel.cancelPin() }
                PrimaryButton {
                    objectName: "update-pin-confirm"
                    text: pinModel.confirmText
                    enabled: pinModel.canConfirm
                    onClicked: promptModel.confirmPin(pinModel.pin)
                }
            }
        }
    }
}
