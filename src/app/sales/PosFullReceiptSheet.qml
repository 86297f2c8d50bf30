import QtQuick
import Venquil.Sales

// The whole current bill in a sheet from the bottom.
Item {
    id: root
    objectName: "full-receipt-sheet"
    required property PosShellPageState page
}
