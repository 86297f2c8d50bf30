import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// "Nieuwe tafel": number, optional name and seats; "Aanmaken" only with a number. Closes when its model says
// finished().
Popup {
    id: dialog
    property var model: null
    readonly property var v: model ? model.view : ({})

    objectName: "tafel-nieuw-dialog"
    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: T.Overlay.overlay
    width: VenquilAdmin.venquilAdminDialogWidth(parent ? parent.width : 1280, 420) + 48
    padding: 24

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close()
        }
    }

    background: Rectangle {
        radius: 16
        color: Theme.card
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    contentItem: ColumnLayout {
        spacing: 10
        Label {
            Layout.fillWidth: true
            text: "Nieuwe tafel"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        PosTextFormField {
            objectName: "tafel-nieuw-nummer"
            Layout.fillWidth: true
            label: "Nummer"
            controller: PosTextController {
                text: dialog.v.number || ""
            }
            onChanged: text => dialog.model.set("number", text)
        }
        PosTextFormField {
            objectName: "tafel-nieuw-naam"
            Layout.fillWidth: true
            label: "Naam (optioneel)"
            controller: PosTextController {
                text: dialog.v.label || ""
            }
            onChanged: text => dialog.model.set("label", text)
        }
        PosIntFormField {
            objectName: "tafel-nieuw-stoelen"
            Layout.fillWidth: true
            label: "Stoelen (optioneel)"
            allowZero: true
            controller: PosTextController {
                text: dialog.v.seats || ""
            }
            onChanged: text => dialog.model.set("seats", text)
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            ArticleButton {
                objectName: "tafel-nieuw-annuleren"
                text: "Annuleren"
                outlined: true
                onClicked: dialog.model.cancel()
            }
            ArticleButton {
                objectName: "tafel-nieuw-aanmaken"
                text: "Aanmaken"
                enabled: dialog.v.canCreate === true
                onClicked: dialog.model.create()
            }
        }
    }
}
