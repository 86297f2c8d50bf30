import QtQuick
import Venquil.Theme
import Venquil.Controls
import Venquil.Sales

// The checkout's keypad on a rounded card: calculator order, "CLEAR", 0 and backspace; the keys go to the
// controller's typed amount, as do the digits and Backspace of a physical keyboard.
Item {
    id: root
    required property PosCheckoutPanelModel model
    // Empty: "large" or "regular" by the screen's key height.
    property string keypadSize: ""
    // The least height of the section: the keys at their smallest within the card's margins.
    readonly property real minimumHeight: keypad.measures.minimumHeight + 16

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        radius: 14
        color: "#12000000"
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: Theme.surfaceContainerLow
        border.color: Theme.outlineVariant
    }
    // Digits and Backspace of a physical keyboard, while the keypad is shown and nothing lies over it.
    PosKeypadKeys {
        item: root
        enterEnabled: false
        escapeCancels: false
        onKeypadKey: value => root.model.pressKey(value)
    }
    PosNumericKeypad {
        id: keypad
        anchors.fill: parent
        anchors.margins: 8
        size: root.keypadSize !== "" ? root.keypadSize : root.model.keypadSize
        clearLabel: "CLEAR"
        keyPrefix: "checkout-key"
        showMultiplyKey: false
        onKeyPressed: value => root.model.pressKey(value)
    }
}
