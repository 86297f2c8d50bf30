import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A text button without frame (dialog actions such as "Later").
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
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: Theme.radius
        color: control.down ? Theme.primaryContainer : "transparent"
        opacity: control.enabled ? 1.0 : 0.45
    }
}
