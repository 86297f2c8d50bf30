import QtQuick
import Venquil.Sales

// The kiosk's ordering layout ("Bestelzuil"): product browsing and the order bar. The page frame keeps the
// sign-in gate and the screensaver over this page.
Item {
    id: root
    objectName: "kiosk-sales-layout"
    required property PosShellPageState page
    required property PosPageFrame frame

    PosKioskBrowsing {
        anchors.fill: parent
        page: root.page
    }
    PosKioskOrderBar {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        page: root.page
    }
}
