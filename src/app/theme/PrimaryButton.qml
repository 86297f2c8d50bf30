import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A filled button in the brand green.
Button {
    id: control
    implicitHeight: Theme.controlHeight
    leftPadding: Theme.spacing
    rightPadding: Theme.spacing
    font.weight: Font.DemiBold

    contentItem: Label {
        text: control.text
        font: control.font
        color: Theme.onPrimary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: Theme.radius
        color: Theme.primary
        opacity: control.enabled ? (control.down ? 0.85 : 1.0) : 0.45
    }
}
