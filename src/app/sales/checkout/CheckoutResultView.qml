import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The view after the sale is finalized: total, change, tip and the receipt actions.
Item {
    id: root
    property real totalCents: 0
    property real changeCents: 0
    property real tipCents: 0
    property bool receiptActionsEnabled: false
    signal printRequested
    signal emailRequested
    signal closeRequested
    // A press on a receipt action: the result must not end under the finger before the release.
    signal holdRequested

    PosCheckoutResultModel {
        id: result
        totalCents: root.totalCents
        changeCents: root.changeCents
        tipCents: root.tipCents
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.bottomMargin: buttons.height + 24 + 1
        contentWidth: width
        contentHeight: Math.max(height, body.implicitHeight + 48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            width: scroller.width - 48
            x: 24
            y: Math.max(24, (scroller.height - implicitHeight) / 2)

            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "\u2714"
                font.family: Theme.fontFamily
                font.pixelSize: 56
                color: Theme.primary
            }
            Item {
                width: 1
                height: 16
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: result.totalLabel
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeSubtitle
                color: Theme.mutedText
            }
            Label {
                objectName: "checkout-result-total"
                anchors.horizontalCenter: parent.horizontalCenter
                text: result.totalText
                font.family: Theme.fontFamily
                font.pixelSize: 40
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Item {
                visible: result.showChange
                width: 1
                height: 20
            }
            Label {
                visible: result.showChange
                anchors.horizontalCenter: parent.horizontalCenter
                text: result.changeLabel
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeSubtitle
                color: Theme.mutedText
            }
            Label {
                objectName: "checkout-result-change"
                visible: result.showChange
                anchors.horizontalCenter: parent.horizontalCenter
                text: result.changeText
                font.family: Theme.fontFamily
                font.pixelSize: 40
                font.weight: Font.Bold
                color: Theme.primary
            }
            Item {
                visible: result.showTip
                width: 1
                height: 20
            }
            Label {
                visible: result.showTip
                anchors.horizontalCenter: parent.horizontalCenter
                text: result.tipLabel
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeSubtitle
                color: Theme.mutedText
            }
            Label {
                objectName: "checkout-result-tip"
                visible: result.showTip
                anchors.horizontalCenter: parent.horizontalCenter
                text: result.tipText
                font.family: Theme.fontFamily
                font.pixelSize: 40
                font.weight: Font.Bold
                color: Theme.onSurface
            }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.bottomMargin: 12
        height: 1
        color: Theme.divider
    }

    Row {
        id: buttons
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        anchors.topMargin: 0
        height: 56
        spacing: 12
        readonly property real third: (width - 2 * spacing) / 3

        SecondaryButton {
            objectName: "checkout-result-print"
            width: buttons.third
            height: 56
            text: "\u2263  " + result.printText
            enabled: root.receiptActionsEnabled
            onPressed: root.holdRequested()
            onClicked: root.printRequested()
        }
        SecondaryButton {
            objectName: "checkout-result-email"
            width: buttons.third
            height: 56
            text: "\u2709  " + result.emailText
            enabled: root.receiptActionsEnabled
            onPressed: root.holdRequested()
            onClicked: root.emailRequested()
        }
        PrimaryButton {
            objectName: "checkout-result-sluiten"
            width: buttons.third
            height: 56
            text: "\u2713  " + result.closeText
            onClicked: root.closeRequested()
        }
    }
}
