import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// "Nieuwe printcategorie": name, sort within the category and, when they apply, the printer roles and
// kitchen screens; "Aanmaken" only with a name.
ArticleDialogFrame {
    id: dialog
    objectName: "print-category-create-dialog"
    readonly property var v: model ? model.view : ({})
    title: "Nieuwe printcategorie"
    preferredWidth: 480
    saveText: "Aanmaken"
    saveEnabled: v.canCreate === true
    saveKey: "print-category-create-save"
    cancelKey: "print-category-create-cancel"
    onSaveClicked: model.accept()

    PosTextFormField {
        objectName: "print-category-create-name"
        Layout.fillWidth: true
        label: "Naam"
        controller: PosTextController {
            text: dialog.v.name || ""
        }
        onChanged: text => dialog.model.set("name", text)
    }
    ArticleChoice {
        objectName: "print-category-create-sort"
        Layout.fillWidth: true
        label: "Sortering binnen categorie"
        choices: dialog.v.sortChoices || []
        currentIndex: dialog.v.sortIndex === undefined ? 0 : dialog.v.sortIndex
        onPicked: value => dialog.model.set("sort", value)
    }
    PrinterRolePicker {
        objectName: "print-category-create-roles"
        Layout.fillWidth: true
        visible: dialog.v.perGroep === true
        labels: dialog.v.roleLabels || ({})
        chosen: dialog.v.roleKeys || []
        onPicked: keys => dialog.model.set("roleKeys", keys)
    }
    KdsSchermPicker {
        objectName: "print-category-create-screens"
        Layout.fillWidth: true
        visible: dialog.v.showScreens === true
        labels: dialog.v.screenLabels || ({})
        chosen: dialog.v.screenKeys || []
        onPicked: keys => dialog.model.set("screenKeys", keys)
    }
}
