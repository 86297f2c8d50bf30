import QtQuick
import Venquil.Sales

// The dialogs of the first start: restart, coupling and the incomplete download.
Item {
    id: root
    objectName: "pos-coupling-dialogs"
    required property PosShellPageState page
}
