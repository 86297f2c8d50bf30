import QtQuick
import Venquil.Sales

// The compact layout's strip with the last bill lines and the total.
Item {
    id: root
    objectName: "compact-bon-strook"
    required property PosShellPageState page
}
