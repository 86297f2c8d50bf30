import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls

import Venquil.Sales

// The restart dialog after the first complete download: the title line, the text, the note that applies
// and the buttons. A tap beside it does not close it. While the pairing code is asked it opens the shared
// keypad input and hands the answer back.
Dialog {
    id: dialog
    objectName: "kassa-gekoppeld-dialoog"
    required property KassaGekoppeldDialoogModel viewModel

    modal: true
    anchors.centerIn: T.Overlay.overlay
    closePolicy: Popup.NoAutoClose
    padding: Theme.spacingLarge
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody
    visible: viewModel.open

    property bool codeDialoogOpen: false
    function volgKoppelcode() {
        if (!viewModel.koppelcodeGevraagd || codeDialoogOpen)
            return
        codeDialoogOpen = true
        PosInputDialogs.showPosNumericInput(dialog.contentItem, {
                                                "title": viewModel.koppelcodeTitel,
                                                "helperText": viewModel.koppelcodeHulp,
                                                "maxLength": 6
                                            }, function (value) {
                                                dialog.codeDialoogOpen = false
                                                dialog.viewModel.koppelcodeIngevoerd(value)
                                            })
    }
    Connections {
        target: dialog.viewModel
        function onChanged() {
            dialog.volgKoppelcode()
        }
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
        objectName: "kassa-gekoppeld-titel"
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

        Row {
            spacing: Theme.spacingSmall
            Label {
                text: "\u2713"
                color: Theme.primary
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "kassa-gekoppeld-titel-regel"
                width: Theme.dialogBodyMaxWidth - x
                text: dialog.viewModel.titelRegel
                color: Theme.onSurface
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Label {
            objectName: "kassa-gekoppeld-tekst"
            width: Theme.dialogBodyMaxWidth
            text: dialog.viewModel.tekst
            color: Theme.onSurface
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "kassa-gekoppeld-notitie"
            width: Theme.dialogBodyMaxWidth
            visible: dialog.viewModel.notitie !== ""
            text: dialog.viewModel.notitie
            color: dialog.viewModel.notitieSoort === "primary" ? Theme.primary
                 : dialog.viewModel.notitieSoort === "error" ? Theme.error : Theme.mutedText
            wrapMode: Text.Wrap
        }
    }

    footer: RowLayout {
        spacing: Theme.spacingSmall

        Item {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingLarge - parent.spacing
        }
        SecondaryButton {
            objectName: "kassa-gekoppeld-koppelen"
            Layout.bottomMargin: Theme.spacing
            visible: dialog.viewModel.koppelZichtbaar
            enabled: !dialog.viewModel.bezig
            text: "\u21C4  " + dialog.viewModel.koppelTekst
            onClicked: dialog.viewModel.koppel()
        }
        PrimaryButton {
            objectName: "kassa-gekoppeld-herstarten"
            Layout.rightMargin: Theme.spacingLarge
            Layout.bottomMargin: Theme.spacing
            enabled: !dialog.viewModel.bezig
            text: Theme.iconRefresh + "  " + dialog.viewModel.herstartTekst
            onClicked: dialog.viewModel.herstart()
        }
    }
}
