import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The dialog "Betaling boeken": the open amount, the amount field with its refusal, the method with its
// hint, "Annuleren" and "Boeken". Open while the model says so.
Dialog {
    id: dialog
    objectName: "factuur-betaal-dialoog"
    property FacturenPageModel model: null

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    visible: model !== null && model.payOpen
    closePolicy: Popup.NoAutoClose
    width: VenquilAdmin.venquilAdminDialogWidth(parent ? parent.width : 420, 408)
    padding: 24
    background: Rectangle {
        radius: 16
        color: Theme.card
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    PosTextController {
        id: amountText
        text: dialog.model ? dialog.model.payAmountText : ""
    }

    contentItem: ColumnLayout {
        spacing: 10
        Label {
            text: "Betaling boeken"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Label {
            text: dialog.model ? dialog.model.payOpenText : ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurface
        }
        PosPriceFormField {
            objectName: "factuur-betaal-bedrag"
            Layout.fillWidth: true
            label: "Bedrag (EUR)"
            controller: amountText
            onChanged: text => dialog.model.payAmountText = text
        }
        Label {
            objectName: "factuur-betaal-weigering"
            Layout.fillWidth: true
            visible: text !== ""
            text: dialog.model ? dialog.model.payRefusal : ""
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.error
        }
        VenquilAdminKeuze {
            objectName: "factuur-betaalwijze"
            Layout.fillWidth: true
            keyPrefix: "factuur-betaalwijze-"
            options: [{
                    "value": "contant",
                    "label": "Contant"
                }, {
                    "value": "pin",
                    "label": "Pin"
                }, {
                    "value": "bank",
                    "label": "Bank"
                }]
            selected: dialog.model ? dialog.model.payMethod : "contant"
            onChosen: value => dialog.model.payMethod = value
        }
        Label {
            Layout.fillWidth: true
            text: dialog.model ? dialog.model.payMethodHint : ""
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.mutedText
        }
        RowLayout {
            Layout.fillWidth: true
            Item {
                Layout.fillWidth: true
            }
            FlatButton {
                objectName: "factuur-betaal-annuleren"
                text: "Annuleren"
                onClicked: dialog.model.cancelPay()
            }
            PrimaryButton {
                objectName: "factuur-betaal-bevestig"
                text: "Boeken"
                enabled: dialog.model !== null && dialog.model.payRefusal === ""
                onClicked: dialog.model.confirmPay()
            }
        }
    }
}
