import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// One bill line of the bill panel: label, quantity and total; unit price with minus, plus and remove; the
// child captions; and, when open, the quick-action chips. Tap selects, long press opens the chips.
Rectangle {
    id: entry
    required property var line
    required property PosOrderPanelModel panel

    objectName: "order-line-" + line.key
    implicitHeight: content.implicitHeight + 12
    color: line.selected ? Theme.successContainer : "transparent"
    border.width: line.selected ? 2 : 0
    border.color: Theme.success
    radius: 6
    Behavior on color {
        ColorAnimation {
            duration: 200
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: entry.panel.selectLine(entry.line.mutationLineId)
        onPressAndHold: {
            if (!entry.panel.busy)
                entry.panel.toggleLineActions(entry.line.key)
        }
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                Layout.fillWidth: true
                text: entry.line.label
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.bold: true
            }
            Label {
                text: entry.line.aantalText
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
            Label {
                text: entry.line.totalText
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.bold: true
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Label {
                Layout.fillWidth: true
                text: entry.line.unitPriceText
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 12
            }
            PosOrderLineActionButton {
                objectName: "qty-dec-" + entry.line.mutationLineId
                glyph: "\u2212"
                enabled: !entry.panel.busy
                onClicked: entry.panel.decrement(entry.line.key)
            }
            PosOrderLineActionButton {
                objectName: "qty-inc-" + entry.line.mutationLineId
                glyph: "+"
                enabled: !entry.panel.busy
                onClicked: entry.panel.increment(entry.line.key)
            }
            PosOrderLineActionButton {
                objectName: "remove-line-" + entry.line.mutationLineId
                bin: true
                danger: true
                enabled: !entry.panel.busy
                onClicked: entry.panel.remove(entry.line.key)
            }
        }
        Repeater {
            model: entry.line.children
            delegate: Label {
                required property string modelData
                Layout.fillWidth: true
                text: modelData
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.italic: true
            }
        }
        Flow {
            Layout.fillWidth: true
            visible: entry.line.actionsOpen
            spacing: 6
            Repeater {
                model: entry.line.chips
                delegate: PosReceiptQuickChip {
                    required property var modelData
                    objectName: modelData.objectName
                    glyph: modelData.icon
                    label: modelData.label
                    enabled: !entry.panel.busy
                    onClicked: entry.panel.quickAction(modelData.action, entry.line.key)
                }
            }
        }
    }
}
