import QtQuick
import Venquil.Sales

// The multiplier keypad panel shown in the bill panel.
Item {
    id: root
    objectName: "multiplier-keypad-panel"
    required property PosShellPageState page
}
