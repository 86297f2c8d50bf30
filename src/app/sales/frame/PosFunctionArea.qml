import QtQuick
import Venquil.Controls
import Venquil.Sales

// The function bar at the bottom of the product column.
Item {
    id: root
    objectName: "pos-function-area"
    required property PosShellPageState page

    implicitHeight: bar.implicitHeight

    PosFunctionWiring {
        id: wiring
        page: root.page
    }

    PosFunctionBar {
        id: bar
        anchors.fill: parent
        model: wiring.barModel
    }
}
