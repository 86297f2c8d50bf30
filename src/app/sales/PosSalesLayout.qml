import QtQuick
import Venquil.Sales

// The selling surface: bill, products, function bar and the slide-in panels.
Item {
    id: root
    objectName: "pos-sales-layout"
    required property PosShellPageState page
}
