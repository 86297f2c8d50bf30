import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A chip of a bill line's quick-action row: green and tappable when enabled, muted and inert otherwise.
AbstractButton {
    id: chip
    property string glyph
    property string label
    readonly property color contentColor: enabled ? Theme.success : Theme.mutedText

    implicitHeight: 32
    implicitWidth: row.implicitWidth + 20
    focusPolicy: Qt.NoFocus

    background: Rectangle {
        radius: 16
        color: chip.pressed ? Theme.successContainer : "transparent"
        border.width: 1
        border.color: chip.contentColor
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            Label {
                text: chip.glyph
                color: chip.contentColor
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            Label {
                text: chip.label
                color: chip.contentColor
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
    }
}
