import QtQuick
import Venquil.Sales

// The top bar of the sales page.
Item {
    id: root
    objectName: "pos-top-bar"
    required property PosShellPageState page
}
