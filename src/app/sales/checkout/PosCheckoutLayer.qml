import QtQuick
import Venquil.Theme
import Venquil.Sales

// Over the sales page: the checkout panel over the whole screen (its frame, the payment panel, the result)
// while the page shows one. A tap on the dimmed area outside the panel closes it.
Item {
    id: root
    required property PosShellPageState page

    PosCheckoutPanelModel {
        id: checkoutModel
        page: root.page
        screenWidth: root.Window.width > 0 ? root.Window.width : root.width
        screenHeight: root.Window.height > 0 ? root.Window.height : root.height
        devicePixelRatio: Screen.devicePixelRatio
    }

    Item {
        id: modal
        objectName: "checkout-modal"
        anchors.fill: parent
        visible: root.page.checkoutPanelOpen
        opacity: visible ? 1 : 0
        Behavior on opacity {
            NumberAnimation {
                duration: 160
            }
        }

        Rectangle {
            objectName: "checkout-dimmed-area"
            anchors.fill: parent
            color: "#8A000000"
            Accessible.role: Accessible.Button
            Accessible.name: "Afrekenen sluiten"
            MouseArea {
                anchors.fill: parent
                onClicked: mouse => {
                    const at = mapToItem(null, mouse.x, mouse.y)
                    root.page._onCheckoutOutsideTapAt(at.x, at.y)
                }
            }
        }

        CheckoutFrame {
            id: frame
            anchors.centerIn: parent
            width: checkoutModel.frameMaxWidth
            height: checkoutModel.frameMaxHeight
            page: root.page
            model: checkoutModel
            // Taps on the panel stay on the panel.
            MouseArea {
                anchors.fill: parent
                z: -1
            }
        }
    }

    Component.onCompleted: root.page._setCheckoutDialogHost(root)
}
