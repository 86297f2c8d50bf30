import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A round icon button at the end of a row of the order and colour dialog, with its tooltip.
ToolButton {
    id: knop
    property string tip: ""
    implicitWidth: 48
    implicitHeight: 48
    font.pixelSize: 22
    ToolTip.visible: hovered && tip !== ""
    ToolTip.text: tip
    ToolTip.delay: 600
    contentItem: Label {
        text: knop.text
        font: knop.font
        color: Theme.onSurface
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: width / 2
        color: knop.down ? Theme.surfaceContainerHigh : "transparent"
    }
}
