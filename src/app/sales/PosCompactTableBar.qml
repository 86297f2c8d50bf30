import QtQuick
import Venquil.Sales

// The compact layout's band of an active table order.
Item {
    id: root
    objectName: "compact-table-bar"
    required property PosShellPageState page
}
