import QtQuick
import Venquil.Controls
import Venquil.Sales

// The actions panel in the slide-in area of the product column.
Item {
    id: root
    objectName: "pos-actions-area"
    required property PosShellPageState page
    // The height the panel may take (at most 90 % of it).
    property real availableHeight: height

    implicitHeight: panel.implicitHeight

    PosFunctionWiring {
        id: wiring
        page: root.page
    }

    PosActionsPanel {
        id: panel
        anchors.fill: parent
        model: wiring.panelModel
        availableHeight: root.availableHeight
    }
}
