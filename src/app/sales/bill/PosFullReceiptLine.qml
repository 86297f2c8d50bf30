import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Sales

// One line of the full receipt sheet. Wide: label, quantity caption, child captions and the total. Narrow:
// label and child captions, an action row (minus, quantity, plus, "Verwijderen") and, when expanded, the
// quick-action chips; a long press expands or collapses it.
Item {
    id: entry
    required property var line
    required property PosFullReceiptSheetModel sheetModel
    property Item dialogContext: null

    objectName: "bonsheet-line-" + line.key
    implicitHeight: content.implicitHeight + 16

    MouseArea {
        anchors.fill: parent
        enabled: entry.sheetModel.narrow && !entry.sheetModel.busy
        onPressAndHold: entry.sheetModel.longPress(entry.line.key)
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: entry.line.label
                    wrapMode: Text.Wrap
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                }
                Label {
                    objectName: "bonsheet-qty-caption-" + entry.line.mutationLineId
                    visible: !entry.sheetModel.narrow && entry.line.quantityCaption !== ""
                    text: entry.line.quantityCaption
                    color: Theme.mutedText
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
                Repeater {
                    model: entry.line.children
                    delegate: Label {
                        required property string modelData
                        Layout.fillWidth: true
                        text: modelData
                        wrapMode: Text.Wrap
                        color: Theme.mutedText
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        font.italic: true
                    }
                }
            }
            Label {
                Layout.alignment: Qt.AlignTop
                text: entry.line.totalText
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 15
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: entry.sheetModel.narrow
            spacing: 8
            PosOrderLineActionButton {
                objectName: "bonsheet-qty-dec-" + entry.line.mutationLineId
                implicitWidth: 40
                implicitHeight: 40
                glyph: "\u2212"
                enabled: !entry.sheetModel.busy
                onClicked: entry.sheetModel.decrement(entry.line.key)
            }
            Label {
                objectName: "bonsheet-qty-" + entry.line.mutationLineId
                text: entry.line.narrowQuantity
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.bold: true
            }
            PosOrderLineActionButton {
                objectName: "bonsheet-qty-inc-" + entry.line.mutationLineId
                implicitWidth: 40
                implicitHeight: 40
                glyph: "+"
                enabled: !entry.sheetModel.busy
                onClicked: entry.sheetModel.increment(entry.line.key)
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                id: removeButton
                objectName: "bonsheet-remove-" + entry.line.mutationLineId
                enabled: !entry.sheetModel.busy
                focusPolicy: Qt.NoFocus
                implicitHeight: 40
                leftPadding: 12
                rightPadding: 12
                opacity: enabled ? 1 : 0.5
                onClicked: entry.sheetModel.remove(entry.line.key)
                background: Rectangle {
                    radius: 8
                    color: removeButton.pressed ? Theme.dangerContainer : "transparent"
                    border.width: 1
                    border.color: Theme.danger
                }
                contentItem: Row {
                    spacing: 6
                    PosKeypadBinIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 16
                        colour: Theme.danger
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Verwijderen"
                        color: Theme.danger
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                }
            }
        }

        Flow {
            Layout.fillWidth: true
            visible: entry.line.expanded
            spacing: 6
            Repeater {
                model: entry.line.chips
                delegate: PosReceiptQuickChip {
                    required property var modelData
                    objectName: "bonsheet-" + modelData.objectName
                    glyph: modelData.icon
                    label: modelData.label
                    enabled: !entry.sheetModel.busy
                    onClicked: entry.sheetModel.quickAction(modelData.action, entry.line.key, entry.dialogContext)
                }
            }
        }
    }
}
