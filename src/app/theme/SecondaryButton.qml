import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// An outlined button: the quieter choice beside a primary one.
Button {
    id: control
    implicitHeight: Theme.controlHeight
    leftPadding: Theme.spacing
    rightPadding: Theme.spacing
    font.weight: Font.DemiBold

    contentItem: Label {
        text: control.text
        font: control.font
        color: Theme.primary
        // Dimmed with the border: a disabled button must not read as one that can be pressed.
        opacity: control.enabled ? 1.0 : 0.45
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: Theme.radius
        color: control.down ? Theme.primaryContainer : "transparent"
        border.width: 1
        border.color: Theme.primary
        opacity: control.enabled ? 1.0 : 0.45
    }
}
