import QtQuick
import Venquil.Sales

// The parked orders in the slide-in area of the product column.
Item {
    id: root
    objectName: "pos-parked-orders-panel"
    required property PosShellPageState page
}
