import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The parked orders in the slide-in area of the product column: a title with a close button and one tile
// per parked order; a tile resumes its order.
Rectangle {
    id: root
    objectName: "pos-parked-orders-panel"
    required property PosShellPageState page
    property PosSalesLayoutModel model: PosSalesLayoutModel {
        page: root.page
    }

    // At most two rows of tiles; more scroll.
    implicitHeight: model.measures.parkedPanelHeaderHeight
                    + Math.min(tiles.implicitHeight, 2 * model.measures.parkedTileHeight + Theme.spacing)
                    + 2 * Theme.spacing
    color: Theme.surfaceContainerLow
    radius: 16
    border.color: Theme.outlineVariant

    Label {
        objectName: "parked-orders-title"
        anchors.left: parent.left
        anchors.leftMargin: Theme.spacingLarge
        anchors.right: closeButton.left
        anchors.verticalCenter: closeButton.verticalCenter
        text: root.model.texts.parkedOrdersTitle
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeTitle
        font.bold: true
        color: Theme.onSurface
        elide: Text.ElideRight
    }

    ToolButton {
        id: closeButton
        objectName: "parked-orders-close"
        anchors.right: parent.right
        anchors.rightMargin: Theme.spacing
        anchors.top: parent.top
        anchors.topMargin: Theme.spacingSmall
        width: 44
        height: 44
        text: root.model.texts.closeIcon
        font.family: Theme.fontFamily
        font.pixelSize: 20
        ToolTip.visible: hovered
        ToolTip.text: root.model.texts.closeLabel
        onClicked: root.page._closeParkedOrdersPanel()
    }

    PosHiddenScrollbarFlickable {
        id: scroller
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: root.model.measures.parkedPanelHeaderHeight
        anchors.bottom: parent.bottom
        anchors.leftMargin: Theme.spacingLarge
        anchors.rightMargin: Theme.spacingLarge
        anchors.bottomMargin: Theme.spacing
        contentWidth: width
        contentHeight: tiles.implicitHeight

        Flow {
            id: tiles
            width: scroller.width
            spacing: Theme.spacing

            Label {
                objectName: "parked-orders-empty"
                visible: root.model.parkedOrders.length === 0
                text: root.model.texts.parkedOrdersEmptyText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.mutedText
            }

            Repeater {
                model: root.model.parkedOrders
                delegate: Rectangle {
                    required property var modelData
                    objectName: "parked-order-" + modelData.orderId
                    width: root.model.measures.parkedTileWidth
                    height: root.model.measures.parkedTileHeight
                    radius: Theme.radius
                    color: tap.pressed ? Theme.primaryContainer : Theme.card
                    border.color: Theme.outlineVariant

                    Column {
                        anchors.fill: parent
                        anchors.margins: Theme.spacing
                        spacing: 2
                        Label {
                            width: parent.width
                            text: modelData.title
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeSubtitle
                            font.bold: true
                            color: Theme.onSurface
                            elide: Text.ElideRight
                        }
                        Label {
                            width: parent.width
                            text: modelData.detail
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeCaption
                            color: Theme.mutedText
                            elide: Text.ElideRight
                        }
                        Label {
                            width: parent.width
                            text: modelData.total
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeSubtitle
                            color: Theme.onSurface
                            horizontalAlignment: Text.AlignRight
                        }
                    }
                    MouseArea {
                        id: tap
                        anchors.fill: parent
                        onClicked: root.page._resumeParkedOrderFromPanel(modelData.orderId)
                    }
                }
            }
        }
    }
}
