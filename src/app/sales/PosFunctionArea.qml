import QtQuick
import Venquil.Sales

// The function bar at the bottom of the product column.
Item {
    id: root
    objectName: "pos-function-area"
    required property PosShellPageState page
}
