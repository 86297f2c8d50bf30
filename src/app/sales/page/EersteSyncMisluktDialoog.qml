import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme

import Venquil.Sales

// The dialog after an incomplete first download, shown while its model is open. The buttons report the
// choice to the model; closing it another way (Escape, a tap outside) reports no choice.
Dialog {
    id: dialog
    objectName: "eerste-sync-mislukt-dialoog"
    required property EersteSyncMisluktDialoogModel viewModel

    modal: true
    anchors.centerIn: T.Overlay.overlay
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: Theme.spacingLarge
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody

    function follow() {
        if (viewModel.open)
            open()
        else
            close()
    }
    Component.onCompleted: follow()
    Connections {
        target: dialog.viewModel
        function onOpenChanged() {
            dialog.follow()
        }
    }
    onAboutToShow: details.open = false
    onClosed: {
        if (viewModel.open)
            viewModel.sluitZonderKeuze()
    }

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
        objectName: "eerste-sync-mislukt-titel"
        text: dialog.viewModel.titel
        color: Theme.onSurface
        font.pixelSize: Theme.fontSizeTitle
        font.weight: Font.DemiBold
        leftPadding: Theme.spacingLarge
        rightPadding: Theme.spacingLarge
        topPadding: Theme.spacingLarge
    }

    // A plain column of fixed width: wrapped texts in a layout would feed their width back into the dialog's.
    contentItem: Column {
        spacing: Theme.spacing

        Label {
            objectName: "eerste-sync-mislukt-tekst"
            width: Theme.dialogBodyMaxWidth
            text: dialog.viewModel.tekst
            color: Theme.onSurface
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "eerste-sync-mislukt-hint"
            width: Theme.dialogBodyMaxWidth
            text: dialog.viewModel.hint
            color: Theme.mutedText
            wrapMode: Text.Wrap
        }
        ItemDelegate {
            id: details
            objectName: "eerste-sync-mislukt-details"
            property bool open: false
            width: Theme.dialogBodyMaxWidth
            leftPadding: 0
            rightPadding: 0
            onClicked: open = !open
            background: null
            contentItem: Label {
                text: (details.open ? Theme.iconCollapse : Theme.iconExpand) + "  " + dialog.viewModel.detailsKop
                color: Theme.onSurface
                font.weight: Font.DemiBold
            }
        }
        TextEdit {
            objectName: "eerste-sync-mislukt-detail"
            width: Theme.dialogBodyMaxWidth
            visible: details.open
            text: dialog.viewModel.supportDetail
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: Theme.mutedText
            selectionColor: Theme.primaryContainer
            selectedTextColor: Theme.onPrimaryContainer
            font.family: Theme.monoFontFamily
            font.pixelSize: Theme.fontSizeDetail
        }
    }

    footer: RowLayout {
        spacing: Theme.spacingSmall

        Item {
            Layout.fillWidth: true
        }
        FlatButton {
            objectName: "eerste-sync-mislukt-later"
            Layout.bottomMargin: Theme.spacing
            text: dialog.viewModel.laterTekst
            onClicked: dialog.viewModel.kiesLater()
        }
        PrimaryButton {
            objectName: "eerste-sync-mislukt-opnieuw"
            Layout.rightMargin: Theme.spacingLarge
            Layout.bottomMargin: Theme.spacing
            text: Theme.iconRefresh + "  " + dialog.viewModel.opnieuwTekst
            onClicked: dialog.viewModel.kiesOpnieuwProberen()
        }
    }
}
