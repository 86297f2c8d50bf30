import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Backoffice

// The tab "Betaalwijzen": the list of payment methods, "Nieuwe betaalwijze", the dialog of a method and
// the "Verwijder …" buttons with their question.
Item {
    id: root
    objectName: "payment-methods-panel"
    property alias context: panel.context
    readonly property alias model: panel

    PaymentMethodsPanelModel {
        id: panel
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: panel.loading
        visible: running
    }
    Label {
        anchors.centerIn: parent
        visible: !panel.loading && panel.error !== ""
        text: "Laden mislukt: " + panel.error
        font.family: Theme.fontFamily
        color: Theme.onSurface
    }

    Flickable {
        id: flick
        objectName: "payment-methods-scroll"
        anchors.fill: parent
        visible: !panel.loading && panel.error === ""
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        Column {
            id: column
            x: 24
            y: 24
            width: flick.width - 48
            spacing: 16

            Item {
                width: parent.width
                height: Math.max(header.implicitHeight, addButton.height)
                Column {
                    id: header
                    anchors.left: parent.left
                    anchors.right: addButton.left
                    anchors.rightMargin: 16
                    spacing: 4
                    Label {
                        text: "Betaalwijzen"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeTitle
                        font.weight: Font.Bold
                        color: Theme.onSurface
                    }
                    Label {
                        width: parent.width
                        text: "Maak afrekenvormen aan, koppel een ladesaldo en bepaal uit welke lade wisselgeld komt. Actieve betaalwijzen verschijnen op het afrekenscherm."
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        color: Theme.mutedText
                    }
                }
                PrimaryButton {
                    id: addButton
                    objectName: "payment-methods-add-button"
                    anchors.right: parent.right
                    visible: panel.canManage
                    text: "+  Nieuwe betaalwijze"
                    onClicked: panel.openDialog("")
                }
            }

            VenquilAdminTable {
                width: parent.width
                height: Math.max(120, (panel.rows.length + 1) * 44 + 8)
                columns: panel.columns
                rows: panel.rows.map(r => Object.assign({}, r, panel.canManage ? {"onTap": () => panel.openDialog(r.id)} : {}))
            }

            Flow {
                width: parent.width
                spacing: 8
                visible: panel.deleteButtons.length > 0
                Repeater {
                    model: panel.deleteButtons
                    delegate: SecondaryButton {
                        required property var modelData
                        objectName: "payment-method-delete-" + modelData.id
                        text: modelData.label
                        onClicked: panel.confirmDelete(modelData.id)
                    }
                }
            }
        }
    }

    PaymentMethodDialog {
        dialog: panel.dialog
    }

    Popup {
        objectName: "payment-method-delete-dialog"
        parent: T.Overlay.overlay
        modal: true
        visible: panel.deleteQuestion !== ""
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        onClosed: if (panel.deleteQuestion !== "") panel.answerDelete(false)
        width: VenquilAdmin.venquilAdminDialogWidth(parent ? parent.width : 800, 420)
        x: ((parent ? parent.width : 800) - width) / 2
        y: ((parent ? parent.height : 600) - height) / 2
        background: Rectangle {
            radius: 16
            color: Theme.surface
        }
        Column {
            width: parent.width
            spacing: 16
            Label {
                text: "Betaalwijze verwijderen"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                color: Theme.onSurface
            }
            Label {
                width: parent.width
                text: panel.deleteQuestion
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                color: Theme.onSurface
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                FlatButton {
                    objectName: "payment-method-delete-cancel"
                    text: "Annuleren"
                    onClicked: panel.answerDelete(false)
                }
                PrimaryButton {
                    objectName: "payment-method-delete-confirm"
                    text: "Verwijderen"
                    onClicked: panel.answerDelete(true)
                }
            }
        }
    }
}
