import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A filter chip of a settings panel: shows `selected` with a check mark and reports a tap with `toggled`.
Rectangle {
    id: root
    property string text: ""
    property bool selected: false
    signal toggled(bool selected)

    implicitWidth: label.implicitWidth + (selected ? 40 : 24)
    implicitHeight: 36
    radius: 8
    opacity: enabled ? 1 : 0.45
    color: selected ? Theme.secondaryContainer : Theme.surface
    border.width: 1
    border.color: selected ? Theme.secondaryContainer : Theme.outline

    Label {
        id: label
        anchors.centerIn: parent
        text: (root.selected ? "\u2713  " : "") + root.text
        font.family: Theme.fontFamily
        font.pixelSize: 13
        color: root.selected ? Theme.onSecondaryContainer : Theme.onSurface
    }
    TapHandler {
        enabled: root.enabled
        onTapped: root.toggled(!root.selected)
    }
}
