import QtQuick
import Venquil.Sales

// Over the sales page: the online orders panel and the quick online controls, shown while the page has the
// panel open. Empty (and taking no input) otherwise.
Item {
    id: root
    required property PosShellPageState page
    readonly property var panel: root.page ? root.page.onlineOrdersPanel : null

    Loader {
        anchors.fill: parent
        active: root.panel !== null
        sourceComponent: OnlineOrdersPanel {
            m: root.panel
        }
    }
}
