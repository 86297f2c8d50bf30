import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The recovery sheet of one register from the bottom of the screen: status, active user, open locks with
// release and takeover, sign-out and defect marking, each after a confirmation with the manager's PIN.
// Every rule lives in DevicesNetworkRecoverySheetModel.
Popup {
    id: popup
    objectName: "devices-network-recovery-sheet"
    property DevicesNetworkRecoverySheetModel sheet: null

    parent: T.Overlay.overlay
    modal: true
    visible: sheet !== null && sheet.open
    closePolicy: Popup.CloseOnEscape
    x: 0
    width: parent ? parent.width : 0
    height: parent ? Math.min(parent.height * 0.92, Math.max(parent.height * 0.5, body.implicitHeight + 48)) : 0
    y: parent ? parent.height - height : 0
    padding: 0
    onClosed: if (sheet && sheet.open) sheet.close()
    background: Rectangle {
        radius: 16
        color: Theme.card
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    contentItem: Flickable {
        contentHeight: body.implicitHeight + 48
        clip: true
        ColumnLayout {
            id: body
            x: 24
            y: 24
            width: popup.width - 48
            spacing: 10
            Label {
                objectName: "recovery-titel"
                text: popup.sheet ? popup.sheet.title : ""
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeHeadline
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Label {
                objectName: "recovery-status"
                text: popup.sheet ? popup.sheet.statusText : ""
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onSurface
            }
            Label {
                objectName: "recovery-gebruiker"
                visible: text !== ""
                text: popup.sheet ? popup.sheet.userText : ""
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onSurface
            }
            Label {
                visible: popup.sheet !== null && popup.sheet.locks.length > 0
                Layout.topMargin: 6
                text: "Open blokkades"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Repeater {
                model: popup.sheet ? popup.sheet.locks : []
                delegate: Rectangle {
                    required property var modelData
                    objectName: "recovery-lock-" + modelData.index
                    Layout.fillWidth: true
                    implicitHeight: lockColumn.implicitHeight + 24
                    radius: Theme.radius
                    color: Theme.surfaceContainerLow
                    ColumnLayout {
                        id: lockColumn
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 6
                        Label {
                            text: modelData.title
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            font.weight: Font.DemiBold
                            color: Theme.onSurface
                        }
                        Label {
                            objectName: "recovery-lock-" + modelData.index + "-warning"
                            Layout.fillWidth: true
                            text: modelData.subtitle
                            wrapMode: Text.Wrap
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeCaption
                            color: Theme.mutedText
                        }
                        RowLayout {
                            spacing: 8
                            SecondaryButton {
                                objectName: "recovery-lock-" + modelData.index + "-vrijgeven"
                                text: "Vrijgeven"
                                enabled: !popup.sheet.busy
                                onClicked: popup.sheet.ask("release", modelData.index)
                            }
                            SecondaryButton {
                                objectName: "recovery-lock-" + modelData.index + "-overnemen"
                                text: "Overnemen"
                                enabled: !popup.sheet.busy
                                onClicked: popup.sheet.ask("takeover", modelData.index)
                            }
                        }
                    }
                }
            }
            SecondaryButton {
                objectName: "recovery-afmelden"
                visible: popup.sheet !== null && popup.sheet.showForceLogout
                enabled: !popup.sheet.busy
                text: "Verkoper afmelden"
                onClicked: popup.sheet.ask("forceLogout")
            }
            SecondaryButton {
                objectName: "recovery-defect"
                visible: popup.sheet !== null && popup.sheet.showMarkDefective
                enabled: !popup.sheet.busy
                text: "Apparaat als defect markeren"
                onClicked: popup.sheet.ask("markDefective")
            }
            FlatButton {
                objectName: "recovery-sluiten"
                Layout.alignment: Qt.AlignRight
                text: "Sluiten"
                onClicked: popup.sheet.close()
            }
        }
    }

    DevicesNetworkConfirmDialog {
        objectName: "recovery-bevestig"
        shown: popup.sheet !== null && popup.sheet.confirmOpen
        title: popup.sheet ? popup.sheet.confirmTitle : ""
        text: popup.sheet ? popup.sheet.confirmText : ""
        confirmLabel: "Bevestigen"
        needsPin: true
        pin: popup.sheet ? popup.sheet.confirmPin : ""
        onPinEdited: value => popup.sheet.confirmPin = value
        onAnswered: yes => popup.sheet.answer(yes)
    }
}
