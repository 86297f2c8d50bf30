import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Sales

// Over the sales page: the gift-card balance and redeem dialogs and the printer error dialog.
Item {
    id: root
    required property PosShellPageState page

    readonly property PosGiftCardDialogModel kadobon: page.giftCardDialog
    readonly property PosPrinterErrorDialogModel printerFout: page.printerErrorDialog

    // The dialogs follow their models; a dialog that closes itself (a tap outside) tells its model.
    Connections {
        target: root.kadobon
        function onChanged() {
            if (root.kadobon.open && !kadobonDialog.visible)
                kadobonDialog.open()
            else if (!root.kadobon.open && kadobonDialog.visible)
                kadobonDialog.close()
        }
    }
    Connections {
        target: root.printerFout
        function onChanged() {
            if (root.printerFout.open && !printerDialog.visible)
                printerDialog.open()
            else if (!root.printerFout.open && printerDialog.visible)
                printerDialog.close()
        }
    }

    Dialog {
        id: kadobonDialog
        objectName: "kadobon-dialoog"
        parent: T.Overlay.overlay
        modal: true
        anchors.centerIn: parent
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        onClosed: root.kadobon.sluit()
        padding: Theme.spacingLarge
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        width: codeModel.vensterBreedte(root.Window.width, root.Window.height) + 2 * padding

        KadobonCodeVeldModel {
            id: codeModel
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
            objectName: "kadobon-dialoog-titel"
            text: root.kadobon.titel
            color: Theme.onSurface
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
            leftPadding: Theme.spacingLarge
            rightPadding: Theme.spacingLarge
            topPadding: Theme.spacingLarge
        }

        contentItem: Column {
            spacing: Theme.spacing

            KadobonCodeVeld {
                id: codeVeld
                width: parent.width
                hint: root.kadobon.hint
                foutmelding: root.kadobon.foutmelding
                bezig: root.kadobon.bezig
                onTextChanged: root.kadobon.code = text
                onBevestig: root.kadobon.bevestig()
                Connections {
                    target: root.kadobon
                    function onChanged() {
                        if (codeVeld.text !== root.kadobon.code)
                            codeVeld.text = root.kadobon.code
                    }
                }
            }

            Rectangle {
                objectName: "kadobon-kaart"
                visible: root.kadobon.heeftKaart
                width: parent.width
                height: kaartKolom.implicitHeight + 24
                radius: 10
                color: Theme.surfaceContainerLow
                border.width: 1
                border.color: Theme.outlineVariant

                Column {
                    id: kaartKolom
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 6
                    Label {
                        objectName: "kadobon-kaart-code"
                        visible: root.kadobon.mode === "saldo"
                        text: root.kadobon.kaartCode
                        font.family: Theme.monoFontFamily
                        font.pixelSize: Theme.fontSizeHeadline
                        font.weight: Font.Bold
                        font.letterSpacing: 3
                        color: Theme.onSurface
                    }
                    Row {
                        spacing: 6
                        Label {
                            visible: root.kadobon.mode === "inwisselen"
                            text: "\u2714"
                            color: Theme.primary
                            font.pixelSize: Theme.fontSizeSubtitle
                        }
                        Label {
                            text: root.kadobon.saldoLabel
                            color: Theme.onSurface
                            font.pixelSize: Theme.fontSizeSubtitle
                        }
                        Label {
                            objectName: "kadobon-saldo"
                            text: root.kadobon.saldoWaarde
                            color: Theme.primary
                            font.pixelSize: Theme.fontSizeSubtitle
                            font.weight: Font.Bold
                        }
                    }
                    Label {
                        objectName: "kadobon-beginwaarde"
                        visible: root.kadobon.mode === "saldo"
                        text: root.kadobon.beginwaardeLabel + root.kadobon.beginwaardeWaarde
                        color: Theme.onSurface
                    }
                    Label {
                        objectName: "kadobon-geldig-tot"
                        visible: root.kadobon.mode === "saldo" && root.kadobon.geldigTotWaarde !== ""
                        text: root.kadobon.geldigTotLabel + root.kadobon.geldigTotWaarde
                        color: Theme.onSurface
                    }
                }
            }
        }

        footer: Row {
            layoutDirection: Qt.RightToLeft
            spacing: Theme.spacingSmall
            rightPadding: Theme.spacingLarge
            bottomPadding: Theme.spacing
            PrimaryButton {
                objectName: root.kadobon.actieIsInwisselen ? "kadobon-inwisselen" : "kadobon-controleer"
                enabled: root.kadobon.actieEnabled
                text: (root.kadobon.actieIsInwisselen ? "\u2740  " : "\u2315  ") + root.kadobon.actieTekst
                onClicked: root.kadobon.actie()
            }
            FlatButton {
                objectName: "kadobon-sluiten"
                text: root.kadobon.sluitTekst
                onClicked: root.kadobon.sluit()
            }
        }
    }

    Dialog {
        id: printerDialog
        objectName: "printer-error-dialog"
        parent: T.Overlay.overlay
        modal: true
        anchors.centerIn: parent
        // On a narrow screen the dialog keeps clear of the window's edges.
        margins: Theme.spacingLarge
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        onClosed: root.printerFout.antwoord(false)
        padding: Theme.spacingLarge
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody

        background: Rectangle {
            radius: Theme.radius * 2
            color: Theme.card
            border.width: 1
            border.color: Theme.divider
        }
        T.Overlay.modal: Rectangle {
            color: Theme.shadow
        }
        header: Row {
            spacing: Theme.spacingSmall
            leftPadding: Theme.spacingLarge
            rightPadding: Theme.spacingLarge
            topPadding: Theme.spacingLarge
            Label {
                text: "\u26A0"
                color: Theme.error
                font.pixelSize: Theme.fontSizeTitle
            }
            Label {
                objectName: "printer-error-dialog-title"
                width: Theme.dialogBodyMaxWidth - Theme.fontSizeTitle - Theme.spacingSmall
                text: root.printerFout.titel
                color: Theme.onSurface
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
        }
        contentItem: Label {
            objectName: "printer-error-dialog-text"
            width: Theme.dialogBodyMaxWidth
            text: root.printerFout.tekst
            wrapMode: Text.Wrap
            color: Theme.onSurface
        }
        footer: Row {
            layoutDirection: Qt.RightToLeft
            spacing: Theme.spacingSmall
            rightPadding: Theme.spacingLarge
            bottomPadding: Theme.spacing
            PrimaryButton {
                objectName: "printer-error-dialog-retry"
                visible: root.printerFout.kanOpnieuw
                text: root.printerFout.opnieuwTekst
                onClicked: root.printerFout.antwoord(true)
            }
            FlatButton {
                objectName: "printer-error-dialog-close"
                text: root.printerFout.sluitTekst
                onClicked: root.printerFout.antwoord(false)
            }
        }
    }
}
