import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The parked bills at the bottom of the product area: a raised sheet of full width with rounded top
// corners, a header with the close button and a scrolling grid of tiles; a tile reopens its bill.
Item {
    id: root
    objectName: "pos-parked-orders-panel"
    required property PosShellPageState page
    readonly property PosParkedOrdersPanelModel panel: panelModel

    PosParkedOrdersPanelModel {
        id: panelModel
        page: root.page
        screenHeight: root.Window.height
        gridWidth: scroller.width
    }

    implicitHeight: panelModel.panelHeight

    Rectangle {
        id: sheet
        objectName: "parked-orders-panel"
        anchors.fill: parent
        color: Theme.surfaceContainerLow
        radius: 16
        border.width: 1
        border.color: Theme.outlineVariant

        // Squares the bottom corners.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: sheet.radius
            color: sheet.color
        }

        Label {
            objectName: "parked-orders-title"
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacingLarge
            anchors.right: closeButton.left
            anchors.verticalCenter: closeButton.verticalCenter
            text: panelModel.texts.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.bold: true
            color: Theme.onSurface
            elide: Text.ElideRight
        }

        ToolButton {
            id: closeButton
            objectName: "close-parked-orders-panel"
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing
            anchors.top: parent.top
            anchors.topMargin: Theme.spacingSmall
            width: 44
            height: 44
            text: panelModel.texts.closeIcon
            font.family: Theme.fontFamily
            font.pixelSize: 20
            ToolTip.visible: hovered
            ToolTip.text: panelModel.texts.closeTooltip
            onClicked: panelModel.close()
            // The name the selling surface's own tests know the button by.
            Item {
                objectName: "parked-orders-close"
                anchors.fill: parent
            }
        }

        Label {
            objectName: "parked-orders-empty"
            visible: panelModel.empty
            anchors.left: scroller.left
            anchors.top: scroller.top
            text: panelModel.texts.emptyText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.mutedText
        }

        PosHiddenScrollbarFlickable {
            id: scroller
            objectName: "parked-orders-grid"
            visible: !panelModel.empty
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: closeButton.bottom
            anchors.topMargin: Theme.spacingSmall
            anchors.bottom: parent.bottom
            anchors.leftMargin: Theme.spacingLarge
            anchors.rightMargin: Theme.spacingLarge
            anchors.bottomMargin: Theme.spacing
            contentWidth: width
            contentHeight: tiles.implicitHeight

            Grid {
                id: tiles
                columns: panelModel.columns
                rowSpacing: panelModel.spacing
                columnSpacing: panelModel.spacing

                Repeater {
                    model: panelModel.tiles
                    delegate: ParkedOrderTile {
                        required property var modelData
                        entry: modelData
                        width: panelModel.tileWidth
                        height: panelModel.tileHeight
                        amountColor: panelModel.amountColor
                        onTapped: orderId => panelModel.open(orderId)
                    }
                }
            }
        }
    }
}
