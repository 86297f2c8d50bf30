import QtQuick
import Venquil.Sales

// Over the sales page: the tables sheet, shown while the page has one open.
Item {
    id: root
    required property PosShellPageState page

    TablesSheet {
        page: root.page
        anchors.fill: parent
    }
}
