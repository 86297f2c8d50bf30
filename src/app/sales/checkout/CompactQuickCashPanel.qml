import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The compact cash buttons: 5, 10, 20, 50 and 100 euro in one outlined box, each adding its value.
Rectangle {
    id: root
    required property PosCheckoutPanelModel model

    implicitHeight: flow.implicitHeight + 16
    radius: 10
    color: "transparent"
    border.color: Theme.outlineVariant

    Flow {
        id: flow
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 8
        Repeater {
            model: root.model.compactCash
            AbstractButton {
                id: button
                required property var modelData
                objectName: "cash-compact-" + modelData.cents
                implicitWidth: Math.max(86, label.implicitWidth + 20)
                implicitHeight: 48
                onClicked: root.model.addCash(modelData.cents)
                contentItem: Label {
                    id: label
                    text: button.modelData.label
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: "#FF2E7D32"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.DemiBold
                }
                background: Rectangle {
                    radius: 8
                    color: button.down ? Theme.surfaceContainerHigh : Theme.surface
                    border.width: 1.2
                    border.color: "#FF2E7D32"
                }
            }
        }
    }
}
