import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A 58 × 48 header tile of the bill: the icon above the label, the label also as tooltip; always tappable.
AbstractButton {
    id: tile
    property string glyph
    property string label

    implicitWidth: 58
    implicitHeight: 48
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.text: label

    background: Rectangle {
        radius: 8
        color: tile.pressed ? Theme.surfaceContainerHigh : "transparent"
    }
    contentItem: Column {
        spacing: 2
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: tile.glyph
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 18
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: tile.label
            color: Theme.onSurface
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }
}
