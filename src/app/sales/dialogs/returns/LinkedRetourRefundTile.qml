import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme

// One refund method tile of the return sheet: icon, title and explanation; the selected tile has a thicker
// accent border, a tinted background and a check mark.
AbstractButton {
    id: tile
    property string glyph
    property string title
    property bool selected: false

    implicitHeight: tileRow.implicitHeight + 24
    focusPolicy: Qt.NoFocus

    background: Rectangle {
        radius: 12
        color: tile.selected ? Theme.primaryContainer : Theme.surface
        border.width: tile.selected ? 2 : 1
        border.color: tile.selected ? Theme.primary : Theme.outlineVariant
        opacity: tile.enabled ? 1.0 : 0.6
        Behavior on color {
            ColorAnimation { duration: Theme.animationDuration }
        }
        Behavior on border.width {
            NumberAnimation { duration: Theme.animationDuration }
        }
    }
    contentItem: RowLayout {
        id: tileRow
        spacing: 12
        Label {
            Layout.leftMargin: 12
            text: tile.glyph
            color: tile.selected ? Theme.primary : Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 22
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 2
            Label {
                text: tile.title
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeSubtitle
                font.weight: Font.DemiBold
            }
            Label {
                objectName: tile.objectName + "-tekst"
                Layout.fillWidth: true
                text: tile.text
                wrapMode: Text.WordWrap
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
            }
        }
        Label {
            objectName: tile.objectName + "-vink"
            Layout.rightMargin: 12
            visible: tile.selected
            text: "\u2714"
            color: Theme.primary
            font.family: Theme.fontFamily
            font.pixelSize: 20
        }
    }
}
