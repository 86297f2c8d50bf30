import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The VAT rate dialog.
ArticleDialogFrame {
    id: dialog
    objectName: "admin-tax-dialog"
    readonly property var v: model ? model.view : ({})
    title: v.title || ""
    preferredWidth: 420
    showDelete: v.showDelete === true
    deleteKey: "admin-tax-delete-button"
    saveKey: "admin-tax-save-button"
    onSaveClicked: model.save()
    onDeleteClicked: model.remove()

    PosTextFormField {
        objectName: "admin-tax-name-field"
        Layout.fillWidth: true
        label: "Naam"
        controller: PosTextController {
            text: dialog.v.name || ""
        }
        onChanged: text => dialog.model.set("name", text)
    }
    PosTextFormField {
        objectName: "admin-tax-percent-field"
        Layout.fillWidth: true
        label: "BTW-percentage (tarief)"
        errorText: dialog.v.percentError || ""
        controller: PosTextController {
            text: dialog.v.percent || ""
        }
        onChanged: text => dialog.model.set("percent", text)
    }
    Label {
        Layout.fillWidth: true
        text: "Artikelprijs in catalogus"
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        font.weight: Font.DemiBold
        color: Theme.onSurface
    }
    Label {
        Layout.fillWidth: true
        text: "Geldt in één keer voor elk product dat aan dit BTW-tarief is gekoppeld."
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeCaption
        color: Theme.mutedText
    }
    VenquilAdminKeuze {
        Layout.fillWidth: true
        keyPrefix: "admin-tax-includes-"
        options: [{value: "incl", label: "Incl. btw"}, {value: "excl", label: "Excl. btw"}]
        selected: dialog.v.includesTax === false ? "excl" : "incl"
        onChosen: value => dialog.model.set("includesTax", value === "incl")
    }
    ArticleSwitch {
        objectName: "admin-tax-active-switch"
        Layout.fillWidth: true
        title: "Actief"
        checked: dialog.v.isActive === true
        onToggledTo: on => dialog.model.set("isActive", on)
    }
}
