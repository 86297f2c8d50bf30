import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Sales

// The products whose stock deviates (sold out first), following the stock states while it is shown.
Popup {
    id: sheet
    objectName: "voorraad-lijst-sheet"
    required property PosPageDialogs dialogs

    parent: T.Overlay.overlay
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, 640) : 640
    height: parent ? Math.min(parent.height * 0.8, 560) : 560
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: Theme.spacingLarge
    visible: true
    onClosed: sheet.dialogs.closeLijst()

    background: Rectangle {
        color: Theme.surface
        radius: 20
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacing
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: sheet.dialogs.texts.lijstTitle
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
            }
            FlatButton {
                objectName: "voorraad-lijst-sluiten"
                text: sheet.dialogs.texts.lijstClose
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                onClicked: sheet.dialogs.closeLijst()
            }
        }
        Label {
            objectName: "voorraad-lijst-leeg"
            visible: sheet.dialogs.lijstRegels.length === 0
            text: sheet.dialogs.lijstEmptyText
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
        }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 6
            model: sheet.dialogs.lijstRegels
            delegate: Rectangle {
                id: row
                required property var modelData
                objectName: "voorraad-lijst-" + modelData.productId
                width: ListView.view.width
                height: 48
                radius: Theme.radius
                color: Theme.card
                border.width: 1
                border.color: Theme.outlineVariant
                Label {
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.spacing
                    anchors.right: status.left
                    anchors.rightMargin: Theme.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.naam
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    elide: Text.ElideRight
                }
                Label {
                    id: status
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.statusLabel
                    color: row.modelData.soldOut ? Theme.error : Theme.tertiary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
