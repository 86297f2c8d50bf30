import QtQuick
import QtQuick.Layouts
import Venquil.Controls
import Venquil.Backoffice

// "Nieuwe schermcategorie": one name; "Opslaan" creates it and closes.
ArticleDialogFrame {
    id: dialog
    objectName: "schermkoppeling-new-dialog"
    readonly property var v: model ? model.view : ({})
    title: "Nieuwe schermcategorie"
    preferredWidth: 420
    saveKey: "schermkoppeling-new-save"
    cancelKey: "schermkoppeling-new-cancel"
    onSaveClicked: model.save()

    PosTextFormField {
        objectName: "schermkoppeling-new-name"
        Layout.fillWidth: true
        label: "Naam"
        controller: PosTextController {
            text: dialog.v.name || ""
        }
        onChanged: text => dialog.model.set("name", text)
    }
}
