import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// One payment method button: its glyph and label centred; filled green when selected, outlined otherwise.
AbstractButton {
    id: button
    // The option's map, with `selected` (PosPaymentMethodPanelModel.rows).
    property var option: ({})
    property bool busy: false
    property color green: "#2E7D32"
    readonly property bool isSelected: option.selected === true
    signal tapped

    objectName: "checkout-method-" + (option.paymentMethodId !== undefined ? option.paymentMethodId : "")
    enabled: !busy
    onClicked: button.tapped()
    Accessible.name: option.label !== undefined ? option.label : ""

    contentItem: Row {
        spacing: 8
        Item {
            width: Math.max(0, (button.availableWidth - glyph.width - label.implicitWidth - parent.spacing) / 2)
            height: 1
        }
        Label {
            id: glyph
            width: Math.max(20, implicitWidth)
            anchors.verticalCenter: parent.verticalCenter
            text: button.option.glyph !== undefined ? button.option.glyph : ""
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
            font.pixelSize: 20
            color: button.isSelected ? Theme.onPrimary : button.green
        }
        Label {
            id: label
            width: Math.min(implicitWidth, button.availableWidth - glyph.width - parent.spacing)
            anchors.verticalCenter: parent.verticalCenter
            text: button.option.label !== undefined ? button.option.label : ""
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            font.weight: Font.DemiBold
            color: button.isSelected ? Theme.onPrimary : button.green
        }
    }
    background: Rectangle {
        radius: 10
        color: button.isSelected ? button.green : Theme.surface
        border.width: button.isSelected ? 0 : 1.2
        border.color: button.green
        opacity: button.enabled ? (button.down ? 0.85 : 1.0) : 0.5
        // A slight lift for the selected button.
        Rectangle {
            visible: button.isSelected
            z: -1
            anchors.fill: parent
            anchors.topMargin: 2
            anchors.bottomMargin: -2
            radius: parent.radius
            color: Theme.shadow
            opacity: 0.35
        }
    }
}
