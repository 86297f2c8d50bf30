import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The revenue group dialog: name, active, tab colour and (routing per group) the print category.
ArticleDialogFrame {
    id: dialog
    objectName: "admin-group-dialog"
    readonly property var v: model ? model.view : ({})
    title: v.title || ""
    preferredWidth: 420
    showDelete: v.showDelete === true
    deleteKey: "admin-group-delete-button"
    saveKey: "admin-group-save-button"
    onSaveClicked: model.save()
    onDeleteClicked: model.remove()

    PosTextFormField {
        objectName: "admin-group-name-field"
        Layout.fillWidth: true
        label: "Naam"
        controller: PosTextController {
            text: dialog.v.name || ""
        }
        onChanged: text => dialog.model.set("name", text)
    }
    ArticleSwitch {
        objectName: "admin-group-active-switch"
        Layout.fillWidth: true
        title: "Actief"
        checked: dialog.v.isActive === true
        onToggledTo: on => dialog.model.set("isActive", on)
    }
    Label {
        Layout.fillWidth: true
        text: "Tabkleur kassa (omzetgroep-modus)"
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        font.weight: Font.DemiBold
        color: Theme.onSurface
    }
    Label {
        Layout.fillWidth: true
        text: "Kies een kleur voor het omzetgroep-tabblad op de kassa. Leeg/\u201CWissen\u201D valt terug op de standaard themakleur."
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeCaption
        color: Theme.mutedText
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Rectangle {
            objectName: "admin-group-tab-color-swatch"
            width: 44
            height: 44
            radius: 22
            color: dialog.v.swatchColor || "#FFE5E7EB"
            border.width: 1
            border.color: Theme.outline
            Label {
                anchors.centerIn: parent
                text: "\u25D0"
                font.pixelSize: 18
                color: Theme.onSurface
            }
            TapHandler {
                onTapped: dialog.model.pickColor()
            }
            ToolTip.text: "Tabkleur kiezen"
        }
        Label {
            Layout.fillWidth: true
            text: dialog.v.colorHint || ""
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.mutedText
        }
    }
    Label {
        Layout.fillWidth: true
        visible: dialog.v.printSectionShown === true
        text: "Printcategorie (orderticket)"
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        font.weight: Font.DemiBold
        color: Theme.onSurface
    }
    ArticleChoice {
        objectName: "admin-group-print-category"
        Layout.fillWidth: true
        visible: dialog.v.printSectionShown === true
        choices: dialog.v.printCategoryChoices || []
        currentIndex: dialog.v.printCategoryIndex !== undefined ? dialog.v.printCategoryIndex : -1
        onPicked: value => dialog.model.set("printCategoryId", value)
    }
}
