import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Controls

// A 28 × 28 square icon button of a bill line; `danger` gives the danger colours (remove), `bin` draws a
// waste bin instead of the glyph.
AbstractButton {
    id: button
    property string glyph
    property bool danger: false
    property bool bin: false
    readonly property color contentColor: !enabled ? Theme.mutedText : danger ? Theme.danger : Theme.onSurface

    implicitWidth: 28
    implicitHeight: 28
    focusPolicy: Qt.NoFocus
    opacity: enabled ? 1 : 0.5

    background: Rectangle {
        radius: 6
        color: button.danger ? Theme.dangerContainer : (button.pressed ? Theme.surfaceContainerHighest : Theme.surfaceContainerHigh)
        border.width: 1
        border.color: button.danger ? Theme.danger : Theme.outlineVariant
    }
    contentItem: Item {
        Label {
            anchors.centerIn: parent
            visible: !button.bin
            text: button.glyph
            color: button.contentColor
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Bold
        }
        PosKeypadBinIcon {
            anchors.centerIn: parent
            visible: button.bin
            size: 16
            colour: button.contentColor
        }
    }
}
