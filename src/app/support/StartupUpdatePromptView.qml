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
    property int delayMs: 4000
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
                    text: "\u2750 " + promptModel.reminder
                    color: Theme.onInfoContainer
                    wrapMode: Text.Wrap
                }
            }
            Row {
                anchors.right: parent.right
                spacing: Theme.spacingSmall
                FlatButton { objectName: "startup-update-later"; text: "Later"; onClicked: promptModel.later() }
                PrimaryButton {
                    objectName: "startup-update-install"
                    text: "\u2B07 Nu installeren"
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
                font.pixelSize: pinModel.pin === "" ? Theme.fontSizeBody : Theme.fontSizeHeadline
                font.letterSpacing: pinModel.pin === "" ? 0 : 6
                color: Theme.onSurface
            }
            PosNumericKeypad {
                objectName: "update-pin-keypad"
                width: parent.width
                height: 220
                clearLabel: "Wis"
                size: "compact"
                keyPrefix: "update-pin"
                onKeyPressed: value => pinModel.press(value)
            }
            Row {
                anchors.right: parent.right
                spacing: Theme.spacingSmall
                FlatButton { objectName: "update-pin-cancel"; text: "Annuleren"; onClicked: promptModel.cancelPin() }
                PrimaryButton {
                    objectName: "update-pin-confirm"
                    text: "Bevestigen"
                    enabled: pinModel.canConfirm
                    onClicked: promptModel.confirmPin(pinModel.pin)
                }
            }
        }
    }
}
