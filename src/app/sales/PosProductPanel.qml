import QtQuick
import Venquil.Sales

// Category navigation above or beside the product grid.
Item {
    id: root
    objectName: "pos-product-panel"
    required property PosShellPageState page
}
