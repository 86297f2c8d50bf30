import QtQuick
import Venquil.Theme

// A round colour mark: filled with the colour, or an empty ring 2 wide without one.
Rectangle {
    // "#aarrggbb", or "" for no colour.
    property string colour: ""
    property real size: 22
    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: colour !== "" ? colour : "transparent"
    border.width: colour !== "" ? 0 : 2
    border.color: Theme.outlineVariant
}
