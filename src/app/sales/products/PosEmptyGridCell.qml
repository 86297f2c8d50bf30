import QtQuick
import Venquil.Sales

// A place of the product grid without product: a quiet rounded box that ignores taps.
Rectangle {
    id: root
    required property PosShellPageState page
    property color fill
    property color borderColour

    radius: 12
    color: fill
    border.width: 1
    border.color: borderColour
}
