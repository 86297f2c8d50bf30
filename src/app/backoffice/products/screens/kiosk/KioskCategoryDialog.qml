import QtQuick
import QtQuick.Layouts
import Venquil.Controls
import Venquil.Backoffice

// "Nieuwe kiosk categorie".
ArticleDialogFrame {
    id: dialog
    objectName: "kiosk-category-dialog"
    readonly property var v: model ? model.view : ({})
    title: "Nieuwe kiosk categorie"
    preferredWidth: 420
    saveKey: "kiosk-category-save"
    cancelKey: "kiosk-category-cancel"
    onSaveClicked: model.save()

    PosTextFormField {
        objectName: "kiosk-category-name-field"
        Layout.fillWidth: true
        label: "Naam categorie"
        controller: PosTextController {
            text: dialog.v.name || ""
        }
        onChanged: text => dialog.model.set("name", text)
    }
}
