import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The customer of the order (name, account, open balance), from the page's state.
Rectangle {
    id: root
    required property PosShellPageState page

    PosCheckoutBlocksModel {
        id: blocks
        page: root.page
    }

    objectName: "checkout-customer-banner"
    implicitWidth: 320
    implicitHeight: Math.max(icon.implicitHeight, texts.implicitHeight) + 20
    height: implicitHeight
    radius: 10
    color: Theme.surface
    border.width: 1
    border.color: Theme.outlineVariant

    Label {
        id: icon
        x: 12
        y: 10
        width: 18
        horizontalAlignment: Text.AlignHCenter
        // A filled person with a customer, an outlined one without.
        text: blocks.bannerHasCustomer ? "\u25CF" : "\u25CB"
        font.family: Theme.fontFamily
        font.pixelSize: 18
        color: blocks.bannerHasCustomer ? Theme.primary : Theme.mutedText
    }
    Column {
        id: texts
        x: icon.x + icon.width + 10
        y: 10
        width: root.width - x - 12
        spacing: 2
        Label {
            objectName: "checkout-customer-banner-naam"
            width: parent.width
            text: blocks.bannerName
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            font.weight: blocks.bannerHasCustomer ? Font.DemiBold : Font.Normal
            color: Theme.onSurface
        }
        Repeater {
            model: blocks.bannerLines
            delegate: Label {
                required property string modelData
                width: texts.width
                text: modelData
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.mutedText
            }
        }
    }
}
