import QtQuick
import Venquil.Sales

// The bill beside the product grid.
Item {
    id: root
    objectName: "pos-order-panel"
    required property PosShellPageState page
}
