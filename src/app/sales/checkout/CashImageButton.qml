import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// One coin or banknote: its picture scaled to fit, or its amount in text when there is no picture; a tap
// adds the value to the typed amount.
AbstractButton {
    id: root
    required property var entry
    required property PosCheckoutPanelModel panel
    readonly property bool coin: entry.cents < 500
    readonly property var m: panel.metrics

    objectName: "cash-image-" + entry.cents
    implicitWidth: coin ? m.coinButtonSize : m.noteButtonWidth
    implicitHeight: coin ? m.coinButtonSize : m.noteButtonHeight
    onClicked: root.panel.addCash(root.entry.cents)

    contentItem: Item {
        Image {
            anchors.fill: parent
            visible: root.entry.imageAvailable
            source: root.entry.imageAvailable ? root.entry.source : ""
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }
        Label {
            anchors.centerIn: parent
            visible: !root.entry.imageAvailable
            text: root.entry.label
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: root.coin ? 13 : 15
            font.weight: Font.DemiBold
        }
    }
    background: Rectangle {
        visible: !root.entry.imageAvailable
        radius: root.coin ? width / 2 : 8
        color: root.down ? Theme.surfaceContainerHighest : Theme.surface
        border.width: 1.2
        border.color: root.coin ? "#FFB8860B" : "#FF2E7D32"
    }
}
