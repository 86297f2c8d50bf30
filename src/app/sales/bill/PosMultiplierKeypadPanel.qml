import QtQuick
import Venquil.Controls
import Venquil.Sales

// The multiplier keypad of the bill panel: digits in calculator order and a last row CLEAR, 0, X; every key
// goes to the page, which checks the operator and hands it to the controller.
Item {
    id: root
    objectName: "multiplier-keypad-panel"
    required property PosShellPageState page

    implicitWidth: keypad.implicitWidth
    implicitHeight: keypad.implicitHeight

    PosNumericKeypad {
        id: keypad
        objectName: "multiplier-keypad"
        anchors.fill: parent
        size: "compact"
        keyPrefix: "multiplier-key"
        clearLabel: "CLEAR"
        showMultiplyKey: true
        neutralMultiplyKey: true
        onKeyPressed: value => root.page.onMultiplierKey(value)
    }
}
