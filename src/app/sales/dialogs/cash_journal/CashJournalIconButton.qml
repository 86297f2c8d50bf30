import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A round icon button of the cash journal with its tooltip.
AbstractButton {
    id: button
    property string glyph
    property string tip
    implicitWidth: 40
    implicitHeight: 40
    Accessible.name: tip
    ToolTip.visible: hovered || pressed
    ToolTip.text: tip
    ToolTip.delay: 400
    contentItem: Label {
        text: button.glyph
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: Theme.fontFamily
        font.pixelSize: 20
        color: Theme.primary
        opacity: button.enabled ? 1.0 : 0.4
    }
    background: Rectangle {
        radius: 20
        color: button.down ? Theme.primaryContainer : "transparent"
    }
}
