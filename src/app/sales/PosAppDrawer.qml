import QtQuick
import Venquil.Sales

// The side drawer with the navigation targets.
Item {
    id: root
    objectName: "pos-app-drawer"
    required property PosShellPageState page
}
