import QtQuick
import Venquil.Sales

// The sales page: the frame around the top bar, the body and its layers.
Item {
    id: root
    objectName: "pos-shell-page"
    required property PosShellPageState page
}
