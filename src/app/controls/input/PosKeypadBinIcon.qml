import QtQuick

// An outlined waste bin (lid, handle and body), drawn in `colour` within a square of `size`.
Item {
    id: icon
    property real size: 16
    property color colour: "black"
    readonly property real stroke: Math.max(1.2, size / 12)

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        // handle
        x: icon.size * 0.36
        y: icon.size * 0.06
        width: icon.size * 0.28
        height: icon.size * 0.14
        color: "transparent"
        border.width: icon.stroke
        border.color: icon.colour
    }
    Rectangle {
        // lid
        x: icon.size * 0.1
        y: icon.size * 0.18
        width: icon.size * 0.8
        height: icon.stroke
        color: icon.colour
    }
    Rectangle {
        // body
        x: icon.size * 0.2
        y: icon.size * 0.3
        width: icon.size * 0.6
        height: icon.size * 0.64
        radius: icon.size * 0.06
        color: "transparent"
        border.width: icon.stroke
        border.color: icon.colour
    }
    Repeater {
        model: 2
        Rectangle {
            required property int index
            x: icon.size * (0.4 + index * 0.2) - icon.stroke / 2
            y: icon.size * 0.42
            width: icon.stroke
            height: icon.size * 0.4
            color: icon.colour
        }
    }
}
