import QtQuick
import QtQuick.Controls
import Venquil.Theme

// A square quantity button of the kiosk's order lines.
AbstractButton {
    id: root
    property real edge: 46
    property string glyph: "+"
    width: edge
    height: edge
    background: Rectangle {
        radius: 12
        color: "transparent"
        border.width: 1.2
        border.color: Theme.outlineVariant
    }
    contentItem: Text {
        text: root.glyph
        color: Theme.primary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: root.edge / 2
        font.bold: true
    }
}
