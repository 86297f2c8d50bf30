import QtQuick
import Venquil.Sales

// The order's payment attempts with their status and actions (retry, cancel, mark paid).
Item {
    id: root
    required property PosShellPageState page
}
