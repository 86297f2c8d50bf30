import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The card of the checkout's summary tiles: a label in small text and the value in bold (the value's element
// is named `key`).
Rectangle {
    id: root
    property string label
    property string valueText
    property string key
    property bool dense: false
    // The headline: the value large and in the checkout green.
    property bool headline: false

    PosCheckoutTileMetrics {
        id: tm
        dense: root.dense
    }

    implicitWidth: Math.max(labelText.implicitWidth, valueLabel.implicitWidth) + 2 * tm.inset
    implicitHeight: column.implicitHeight + 2 * tm.inset
    height: implicitHeight
    radius: 10
    color: Theme.surface
    border.width: 1
    border.color: Theme.outlineVariant

    Column {
        id: column
        x: tm.inset
        y: tm.inset
        width: root.width - 2 * tm.inset
        spacing: tm.labelGap
        Label {
            id: labelText
            width: parent.width
            text: root.label
            elide: Text.ElideRight
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: tm.labelFontSize
        }
        Label {
            id: valueLabel
            objectName: root.key
            width: parent.width
            text: root.valueText
            elide: Text.ElideRight
            color: root.headline ? tm.checkoutGreen : Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: root.headline ? tm.headlineFontSize : tm.valueFontSize
            font.weight: Font.Bold
        }
    }
}
