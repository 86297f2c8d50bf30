import QtQuick
import QtQuick.Controls
import Venquil.Theme
import Venquil.Controls
import Venquil.Sales

// One line of the kiosk order: picture, name, quantity × unit price, the line total and, with `controls`,
// the minus and plus buttons, the delete button and a close button per option. `line` is a
// kioskBonRegelMap entry; the measures come from PosKioskOrderBarModel.
Item {
    id: root
    required property var line
    property bool controls: true
    property real padding: 10
    property real pictureEdge: 68
    property real letterSize: 24
    property real qtyEdge: 46
    property real optionIndent: 82
    signal minus()
    signal plus()
    signal remove()
    signal removeOption(string optionLineId)

    objectName: "kiosk-bon-regel-" + line.key
    implicitHeight: content.implicitHeight + 2 * padding

    Column {
        id: content
        x: 0
        y: root.padding
        width: root.width
        spacing: 6

        Row {
            width: parent.width
            spacing: 14
            KioskBeeld {
                id: picture
                width: root.pictureEdge
                height: root.pictureEdge
                radius: 14
                picture: root.line
                letterSize: root.letterSize
            }
            Column {
                width: parent.width - picture.width - (qtyRow.visible ? qtyRow.width + 14 : 0)
                       - total.width - (bin.visible ? bin.width + 14 : 0) - 3 * 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: root.line.name
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 18
                    font.bold: true
                }
                Text {
                    objectName: root.objectName + "-unit"
                    text: root.line.unitText
                    color: Theme.mutedText
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                }
            }
            Row {
                id: qtyRow
                visible: root.controls
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                KioskQtyButton {
                    objectName: root.objectName + "-minus"
                    edge: root.qtyEdge
                    glyph: "\u2212"
                    onClicked: root.minus()
                }
                Text {
                    objectName: root.objectName + "-qty"
                    width: 40
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: root.line.qtyText
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 20
                    font.weight: Font.Black
                }
                KioskQtyButton {
                    objectName: root.objectName + "-plus"
                    edge: root.qtyEdge
                    glyph: "+"
                    onClicked: root.plus()
                }
            }
            Text {
                id: total
                objectName: root.objectName + "-total"
                width: 100
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: root.line.totalText
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.Black
            }
            AbstractButton {
                id: bin
                objectName: root.objectName + "-remove"
                visible: root.controls
                width: 44
                height: 44
                anchors.verticalCenter: parent.verticalCenter
                ToolTip.visible: hovered
                ToolTip.text: "Verwijderen"
                onClicked: root.remove()
                background: Item {}
                contentItem: Item {
                    PosKeypadBinIcon {
                        anchors.centerIn: parent
                        size: 24
                        colour: Theme.error
                    }
                }
            }
        }

        Repeater {
            model: root.line.options
            delegate: Row {
                id: option
                required property var modelData
                required property int index
                x: root.optionIndent
                width: root.width - root.optionIndent
                spacing: 8
                Text {
                    text: "\u21B3"
                    color: Theme.mutedText
                    font.pixelSize: 16
                }
                Text {
                    objectName: root.objectName + "-option-" + option.index
                    width: option.width - 24 - (amount.visible ? amount.width + 8 : 0)
                           - (close.visible ? close.width + 8 : 0)
                    text: option.modelData.caption
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                }
                Text {
                    id: amount
                    objectName: root.objectName + "-option-" + option.index + "-amount"
                    visible: option.modelData.hasAmount
                    text: option.modelData.amountText
                    color: Theme.mutedText
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                }
                AbstractButton {
                    id: close
                    objectName: root.objectName + "-option-" + option.index + "-remove"
                    visible: root.controls
                    width: 28
                    height: 24
                    ToolTip.visible: hovered
                    ToolTip.text: option.modelData.removeTip
                    onClicked: root.removeOption(option.modelData.id)
                    background: Item {}
                    contentItem: Text {
                        text: "\u2715"
                        color: Theme.error
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 14
                    }
                }
            }
        }
    }
}
