import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme

// The bottom sheet of a tapped cell: "sale" for a main sales tile, "modifier" for a condiment or modifier
// key; "" when dismissed.
Popup {
    id: sheet
    property string title: ""
    property string answer: ""

    objectName: "pos-grid-link-kind-sheet"
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    parent: T.Overlay.overlay
    x: 0
    y: (parent ? parent.height : 720) - height
    width: parent ? parent.width : 1280
    padding: 16

    background: Rectangle {
        radius: 16
        color: Theme.card
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    contentItem: ColumnLayout {
        spacing: 8
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 40
            height: 4
            radius: 2
            color: Theme.outline
        }
        Label {
            Layout.fillWidth: true
            text: sheet.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeSubtitle
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Repeater {
            model: [{value: "sale", label: "\u25A3  Hoofdartikel (verkooptegel)"},
                    {value: "modifier", label: "\u2795  Condiment / modifier-toets"}]
            ArticleButton {
                objectName: "pos-grid-link-kind-" + modelData.value
                Layout.fillWidth: true
                text: modelData.label
                plain: true
                fill: Theme.onSurface
                onClicked: {
                    sheet.answer = modelData.value
                    sheet.close()
                }
            }
        }
    }
}
