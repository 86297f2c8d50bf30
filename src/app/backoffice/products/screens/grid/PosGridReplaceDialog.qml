import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme

// "Raster vervangen?": answers 1 for "Vervangen", 0 for "Annuleren"; -1 when closed another way.
Popup {
    id: dialog
    property int answer: -1

    objectName: "pos-grid-replace-dialog"
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: T.Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    padding: 24

    background: Rectangle {
        radius: 16
        color: Theme.card
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    contentItem: ColumnLayout {
        spacing: 16
        Label {
            Layout.fillWidth: true
            text: "Raster vervangen?"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            text: "Alle artikelkoppelingen worden gewist en vervangen door een leeg raster."
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurface
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            ArticleButton {
                objectName: "pos-grid-replace-cancel"
                text: "Annuleren"
                outlined: true
                onClicked: {
                    dialog.answer = 0
                    dialog.close()
                }
            }
            ArticleButton {
                objectName: "pos-grid-replace-confirm"
                text: "Vervangen"
                fill: Theme.danger
                onClicked: {
                    dialog.answer = 1
                    dialog.close()
                }
            }
        }
    }
}
