import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme

// "Bevestig verwijderen" (or the given title and text): answers 1 for "Verwijderen", 0 for "Annuleren"; -1
// when closed another way.
Popup {
    id: dialog
    property int answer: -1
    property string title: "Bevestig verwijderen"
    property string message: "Dit item wordt inactief gemaakt (soft delete). Doorgaan?"

    objectName: "article-confirm-delete-dialog"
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
            text: dialog.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            text: dialog.message
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurface
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            ArticleButton {
                objectName: "article-confirm-delete-cancel"
                text: "Annuleren"
                outlined: true
                onClicked: {
                    dialog.answer = 0
                    dialog.close()
                }
            }
            ArticleButton {
                objectName: "article-confirm-delete-confirm"
                text: "Verwijderen"
                fill: Theme.danger
                onClicked: {
                    dialog.answer = 1
                    dialog.close()
                }
            }
        }
    }
}
