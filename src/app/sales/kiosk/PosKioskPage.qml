import QtQuick
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// The kiosk's ordering layout ("Bestelzuil"): the kiosk top bar, product browsing and the order bar. The
// page frame keeps the sign-in gate and the screensaver over this page.
Rectangle {
    id: root
    objectName: "kiosk-sales-layout"
    required property PosShellPageState page
    // The page frame around it (not read here).
    property PosPageFrame frame: null
    color: Theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        KioskTopBar {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            page: root.page
        }
        PosKioskBrowsing {
            Layout.fillWidth: true
            Layout.fillHeight: true
            page: root.page
            screenWidth: root.width
        }
        PosKioskOrderBar {
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            page: root.page
            screenWidth: root.width
            screenHeight: root.height
        }
    }
}
