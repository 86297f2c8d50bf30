import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// One line of the checkout's summary card: the label (52 shares) and the value (48 shares, right-aligned,
// semi-bold, in the given colour; its element is named `key`), each at most two lines.
Item {
    id: root
    property string label
    property string valueText
    property string key
    property bool dense: false
    property color valueColor: "#FF2E7D32"

    PosCheckoutTileMetrics {
        id: tm
        dense: root.dense
    }

    readonly property real free: Math.max(0, width - 8)
    implicitWidth: 240
    implicitHeight: Math.max(labelText.implicitHeight, valueLabel.implicitHeight)
    height: implicitHeight

    Label {
        id: labelText
        width: root.free * 52 / 100
        text: root.label
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: Theme.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: tm.rowFontSize
    }
    Label {
        id: valueLabel
        objectName: root.key
        x: labelText.width + 8
        width: root.free * 48 / 100
        text: root.valueText
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: root.valueColor
        font.family: Theme.fontFamily
        font.pixelSize: tm.rowFontSize
        font.weight: Font.DemiBold
    }
}
