import QtQuick
import QtQuick.Layouts
import Venquil.Controls
import Venquil.Backoffice

// "Afbeelding-URL categorie": an empty address removes the image.
ArticleDialogFrame {
    id: dialog
    objectName: "kiosk-image-dialog"
    readonly property var v: model ? model.view : ({})
    title: "Afbeelding-URL categorie"
    preferredWidth: 480
    saveKey: "kiosk-image-save"
    cancelKey: "kiosk-image-cancel"
    onSaveClicked: model.save()

    PosTextFormField {
        objectName: "kiosk-image-url-field"
        Layout.fillWidth: true
        label: "URL (leeg = geen afbeelding)"
        controller: PosTextController {
            text: dialog.v.address || ""
        }
        onChanged: text => dialog.model.set("address", text)
    }
}
