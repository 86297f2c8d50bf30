import QtQuick
import Venquil.Theme
import Venquil.Sales

// The product area of the selling surface: the product panel, the layer that closes an open slide-in panel
// and the slide-in panel at the bottom (parked orders, else the actions panel).
Item {
    id: root
    objectName: "pos-sales-product-area"
    required property PosShellPageState page
    required property PosSalesLayoutModel model

    PosProductPanel {
        page: root.page
        anchors.fill: parent
    }

    // Catches every tap while a panel is open, so nothing reaches the products below.
    MouseArea {
        objectName: "pos-actions-dismiss-layer"
        anchors.fill: parent
        visible: root.model.showDismissLayer
        acceptedButtons: Qt.AllButtons
        preventStealing: true
        hoverEnabled: true
        onClicked: root.page._dismissSlidePanels()
        onWheel: wheel => wheel.accepted = true
    }

    // Grows from the bottom edge; its content stays at its top while the height animates.
    Item {
        id: slide
        objectName: "pos-slide-panel"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        readonly property Item content: root.model.shownSlidePanel === "parkedOrders" ? parked
                                        : root.model.shownSlidePanel === "actions" ? actions : null
        height: root.model.slidePanel !== "none" && content ? Math.min(content.implicitHeight, root.height) : 0
        visible: height > 0

        Behavior on height {
            NumberAnimation {
                duration: root.model.measures.slideDurationMs
                easing.type: Easing.OutCubic
            }
        }

        PosParkedOrdersPanel {
            id: parked
            page: root.page
            visible: slide.content === parked
            anchors.top: parent.top
            width: parent.width
            height: Math.min(implicitHeight, root.height)
        }

        // The actions panel is given the product area's height and shows its own natural height.
        PosActionsArea {
            id: actions
            page: root.page
            visible: slide.content === actions
            availableHeight: root.height
            anchors.top: parent.top
            width: parent.width
            height: implicitHeight
        }
    }
}
