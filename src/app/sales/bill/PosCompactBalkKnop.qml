import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// One button of the compact layout's bottom bar: 72 high, an icon of 24 above a label of 12 on one line.
// A primary button is filled, any other outlined; a disabled one is dimmed and does not react.
AbstractButton {
    id: root
    property string label
    property string glyph
    property bool primary: false
    readonly property var look: PosBillLooks.balkKnop(primary, enabled)
    signal tapped

    implicitHeight: 72
    implicitWidth: 96
    focusPolicy: Qt.NoFocus
    onClicked: root.tapped()

    background: Rectangle {
        radius: 12
        color: root.look.background !== "" ? Theme[root.look.background] : "transparent"
        border.width: root.look.border !== "" ? 1 : 0
        border.color: root.look.border !== "" ? Theme[root.look.border] : "transparent"
        opacity: root.pressed ? 0.85 : 1
    }
    contentItem: Column {
        spacing: 4
        opacity: root.look.contentOpacity
        topPadding: (root.availableHeight - implicitHeight) / 2
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: root.glyph !== ""
            text: root.glyph
            color: Theme[root.look.content]
            font.family: Theme.fontFamily
            font.pixelSize: 24
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.label
            elide: Text.ElideRight
            color: Theme[root.look.content]
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: root.look.bold ? Font.Bold : Font.DemiBold
        }
    }
}
