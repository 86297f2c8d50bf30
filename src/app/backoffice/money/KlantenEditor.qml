import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The editor of one customer (or a new one) on the customers page; its values live in the model.
Flickable {
    id: root
    objectName: "klant-editor"
    property KlantenPageModel model: null

    contentHeight: form.implicitHeight + 48
    clip: true

    // One tap-to-edit text field bound to a field of the model.
    component Veld: PosTextFormField {
        id: veld
        property string name: ""
        property KlantenPageModel form: null
        objectName: "klant-veld-" + name
        Layout.fillWidth: true
        enabled: form !== null && form.editable
        controller: PosTextController {
            text: veld.form ? (veld.form.fields[veld.name] || "") : ""
        }
        onChanged: text => veld.form.setField(veld.name, text)
    }

    ColumnLayout {
        id: form
        x: 24
        y: 24
        width: Math.min(root.width - 48, 720)
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "klant-editor-kop"
                Layout.fillWidth: true
                text: root.model.heading
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeHeadline
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            FlatButton {
                objectName: "klant-verwijderen"
                visible: !root.model.isNew
                enabled: root.model.editable
                text: "Verwijderen"
                onClicked: root.model.askDelete()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Veld {
                form: root.model
                name: "firstName"
                label: "Voornaam"
            }
            Veld {
                form: root.model
                name: "lastName"
                label: "Achternaam"
            }
        }
        Veld {
            form: root.model
            name: "company"
            label: "Bedrijfsnaam"
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Veld {
                form: root.model
                name: "email"
                label: "E-mail"
            }
            Veld {
                form: root.model
                name: "phone"
                label: "Telefoonnummer"
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Veld {
                form: root.model
                name: "street"
                label: "Adres"
                Layout.preferredWidth: 3
            }
            Veld {
                form: root.model
                name: "houseNumber"
                label: "Huisnr."
                Layout.preferredWidth: 1
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Veld {
                form: root.model
                name: "postalCode"
                label: "Postcode"
            }
            Veld {
                form: root.model
                name: "city"
                label: "Plaats"
            }
        }
        Veld {
            form: root.model
            name: "note"
            label: "Opmerking"
        }

        Label {
            Layout.topMargin: 8
            text: "Allergenen"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeSubtitle
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        AllergenPicker {
            Layout.fillWidth: true
            enabled: root.model.editable
            selected: root.model.allergenCodes
            onChanged: codes => root.model.allergenCodes = codes
        }
        Veld {
            form: root.model
            name: "allergens"
            label: "Overige allergie-notitie"
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 8
            height: 1
            color: Theme.divider
        }
        Label {
            text: "Op rekening"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeSubtitle
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    text: "Mag op rekening kopen"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    text: "Klant kan afrekenen op rekening en ontvangt een PDF-factuur per e-mail."
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.mutedText
                }
            }
            Switch {
                objectName: "klant-op-rekening"
                checked: root.model.allowAccountSales
                enabled: root.model.editable
                onToggled: root.model.allowAccountSales = checked
            }
        }
        Veld {
            form: root.model
            visible: root.model.allowAccountSales
            name: "invoiceEmail"
            label: "Factuur-e-mail (PDF-factuur)"
        }
        PosIntFormField {
            objectName: "klant-veld-paymentTermDays"
            Layout.fillWidth: true
            visible: root.model.allowAccountSales
            enabled: root.model.editable
            label: "Betaaltermijn (dagen)"
            controller: PosTextController {
                text: root.model.fields["paymentTermDays"] || ""
            }
            onChanged: text => root.model.setField("paymentTermDays", text)
        }
        PosPriceFormField {
            objectName: "klant-veld-creditLimit"
            Layout.fillWidth: true
            visible: root.model.allowAccountSales
            enabled: root.model.editable
            label: "Kredietlimiet (EUR, leeg = geen limiet)"
            controller: PosTextController {
                text: root.model.fields["creditLimit"] || ""
            }
            onChanged: text => root.model.setField("creditLimit", text)
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Item {
                Layout.fillWidth: true
            }
            FlatButton {
                objectName: "klant-annuleren"
                enabled: !root.model.busy
                text: "Annuleren"
                onClicked: root.model.cancel()
            }
            PrimaryButton {
                objectName: "klant-opslaan"
                enabled: root.model.editable
                text: root.model.isNew ? "Aanmaken" : "Opslaan"
                onClicked: root.model.save()
            }
        }
    }
}
