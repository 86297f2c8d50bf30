import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A round glyph button of the stations dialog (close, delete), with an optional tooltip.
Button {
    id: control
    property string glyph: ""
    property string tooltip: ""
    property color glyphColour: Theme.onSurface
    implicitWidth: 44
    implicitHeight: 44
    padding: 0
    ToolTip.visible: tooltip !== "" && hovered
    ToolTip.text: tooltip

    contentItem: Label {
        text: control.glyph
        color: control.glyphColour
        font.family: Theme.fontFamily
        font.pixelSize: 18
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 22
        color: control.down ? Theme.surfaceContainerHigh : "transparent"
    }
}
