import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// A confirmation of the devices panel and its sheets: title, text, the manager's PIN when the act goes to
// the main register's manager routes, "Annuleren" and the confirm button. Closing otherwise counts as no.
Dialog {
    id: dialog
    property bool shown: false
    property string text: ""
    property string confirmLabel: "Bevestigen"
    property bool needsPin: false
    property string pin: ""
    signal pinEdited(string value)
    signal answered(bool yes)

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    visible: shown
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: VenquilAdmin.venquilAdminDialogWidth(parent ? parent.width : 460, 460)
    padding: 24
    onClosed: if (shown) answered(false)
    background: Rectangle {
        radius: 16
        color: Theme.card
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    PosTextController {
        id: pinText
        text: dialog.pin
    }

    contentItem: ColumnLayout {
        spacing: 14
        Label {
            Layout.fillWidth: true
            text: dialog.title
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Label {
            objectName: dialog.objectName + "-tekst"
            Layout.fillWidth: true
            text: dialog.text
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurface
        }
        PosIntFormField {
            objectName: dialog.objectName + "-pin"
            Layout.fillWidth: true
            visible: dialog.needsPin
            label: "Pincode manager"
            obscure: true
            controller: pinText
            onChanged: value => dialog.pinEdited(value)
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            FlatButton {
                objectName: dialog.objectName + "-annuleren"
                text: "Annuleren"
                onClicked: dialog.answered(false)
            }
            PrimaryButton {
                objectName: dialog.objectName + "-ja"
                text: dialog.confirmLabel
                enabled: !dialog.needsPin || dialog.pin !== ""
                onClicked: dialog.answered(true)
            }
        }
    }
}
