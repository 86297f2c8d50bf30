import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Sales

// Stock-report mode: reports a product's stock. "Bijna op" asks how many are left first; "Weer op voorraad"
// cannot be chosen for a product that is in stock. Closing the sheet reports nothing.
Popup {
    id: sheet
    objectName: "voorraad-meld-sheet"
    required property PosPageDialogs dialogs

    parent: T.Overlay.overlay
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, 560) : 560
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: Theme.spacingLarge
    visible: true
    onClosed: sheet.dialogs.cancelMeld()

    background: Rectangle {
        color: Theme.surface
        radius: 20
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacing
        Label {
            objectName: "voorraad-meld-naam"
            Layout.fillWidth: true
            text: sheet.dialogs.meldProductName
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Label {
            objectName: "voorraad-meld-status"
            text: sheet.dialogs.texts.meldCurrent + sheet.dialogs.meldStatusLabel
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingSmall
            PrimaryButton {
                objectName: "voorraad-meld-uitverkocht"
                Layout.fillWidth: true
                text: sheet.dialogs.texts.meldSoldOut
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                onClicked: sheet.dialogs.chooseMeld("soldOut", "")
            }
            PrimaryButton {
                id: lowButton
                objectName: "voorraad-meld-bijna-op"
                Layout.fillWidth: true
                text: sheet.dialogs.texts.meldLow
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                onClicked: PosInputDialogs.showPosNumericInput(lowButton, {
                    title: sheet.dialogs.texts.meldCountTitle,
                    initialValue: sheet.dialogs.meldCount
                }, value => {
                    if (value !== undefined)
                        sheet.dialogs.chooseMeld("low", value)
                })
            }
            PrimaryButton {
                objectName: "voorraad-meld-op-voorraad"
                Layout.fillWidth: true
                enabled: sheet.dialogs.meldStatus !== "inStock"
                text: sheet.dialogs.texts.meldInStock
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                onClicked: sheet.dialogs.chooseMeld("inStock", "")
            }
        }
        FlatButton {
            objectName: "voorraad-meld-annuleren"
            Layout.alignment: Qt.AlignRight
            text: sheet.dialogs.texts.meldCancel
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            onClicked: sheet.dialogs.cancelMeld()
        }
    }
}
