import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The condiment dialog.
ArticleDialogFrame {
    id: dialog
    objectName: "admin-modifier-dialog"
    readonly property var v: model ? model.view : ({})
    title: v.title || ""
    preferredWidth: 440
    showDelete: v.showDelete === true
    saveEnabled: v.saveEnabled === true
    deleteKey: "admin-modifier-delete-button"
    saveKey: "admin-modifier-save-button"
    onSaveClicked: model.save()
    onDeleteClicked: model.remove()

    PosTextFormField {
        objectName: "admin-modifier-name-field"
        Layout.fillWidth: true
        label: "Naam"
        controller: PosTextController {
            text: dialog.v.name || ""
        }
        onChanged: text => dialog.model.set("name", text)
    }
    ArticleChoice {
        objectName: "admin-modifier-revenue-field"
        Layout.fillWidth: true
        label: "Omzetgroep"
        choices: dialog.v.groupChoices || []
        currentIndex: dialog.v.groupIndex !== undefined ? dialog.v.groupIndex : -1
        onPicked: value => dialog.model.set("groupId", value)
    }
    ArticleChoice {
        objectName: "admin-modifier-tax-field"
        Layout.fillWidth: true
        label: "BTW"
        choices: dialog.v.taxChoices || []
        currentIndex: dialog.v.taxIndex !== undefined ? dialog.v.taxIndex : -1
        onPicked: value => dialog.model.set("taxId", value)
    }
    PosTextFormField {
        objectName: "admin-modifier-price-field"
        Layout.fillWidth: true
        label: "Standaardprijs (EUR)"
        errorText: dialog.v.error || ""
        controller: PosTextController {
            text: dialog.v.price || ""
        }
        onChanged: text => dialog.model.set("price", text)
    }
    ArticleChoice {
        objectName: "admin-modifier-role-field"
        Layout.fillWidth: true
        label: "Productrol"
        choices: dialog.v.roleChoices || []
        currentIndex: dialog.v.roleIndex !== undefined ? dialog.v.roleIndex : -1
        onPicked: value => dialog.model.set("role", value)
    }
    ArticleSwitch {
        Layout.fillWidth: true
        title: "Toon op kassa-scherm"
        subtitle: "Los van productrol; condimenten staan meestal uit."
        checked: dialog.v.showOnGrid === true
        onToggledTo: on => dialog.model.set("showOnGrid", on)
    }
    ArticleSwitch {
        Layout.fillWidth: true
        title: "Actief"
        checked: dialog.v.isActive === true
        onToggledTo: on => dialog.model.set("isActive", on)
    }
}
