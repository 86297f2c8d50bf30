import QtQuick
import QtQuick.Layouts
import Venquil.Backoffice

// "Artikel koppelen aan kiosk categorie": one of the active articles not linked yet.
ArticleDialogFrame {
    id: dialog
    objectName: "kiosk-link-dialog"
    readonly property var v: model ? model.view : ({})
    title: "Artikel koppelen aan kiosk categorie"
    preferredWidth: 420
    saveText: "Koppelen"
    saveEnabled: v.canLink === true
    saveKey: "kiosk-link-save"
    cancelKey: "kiosk-link-cancel"
    onSaveClicked: model.save()

    ArticleChoice {
        objectName: "kiosk-link-product"
        Layout.fillWidth: true
        label: "Artikel"
        choices: dialog.v.choices || []
        currentIndex: dialog.v.chosenIndex === undefined ? -1 : dialog.v.chosenIndex
        onPicked: value => dialog.model.set("product", value)
    }
}
