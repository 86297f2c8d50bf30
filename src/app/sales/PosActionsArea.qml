import QtQuick
import Venquil.Sales

// The actions panel in the slide-in area of the product column.
Item {
    id: root
    objectName: "pos-actions-area"
    required property PosShellPageState page
}
