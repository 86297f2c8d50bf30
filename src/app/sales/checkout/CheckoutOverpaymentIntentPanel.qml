import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Venquil.Theme
import Venquil.Sales

// What happens with money paid beyond the amount due: change or tip for cash, cashback or tip for card.
// Zero size while there is nothing to choose.
Item {
    id: root
    required property PosShellPageState page
    property bool cashSelected: false
    property bool cardSelected: false
    // The typed surplus of the panel, in cents.
    property real pendingExtraCents: 0
    property bool compact: false
    // The page's metrics (PosLayout.uiMetrics); none: the metrics of this window.
    property var metrics: null

    readonly property var m: metrics ? metrics : PosLayout.uiMetrics(Window.width > 0 ? Window.width : 1280, Screen.devicePixelRatio)

    PosCheckoutBlocksModel {
        id: blocks
        page: root.page
        cashSelected: root.cashSelected
        cardSelected: root.cardSelected
        pendingExtraCents: root.pendingExtraCents
        compact: root.compact
        keypadKeyHeight: root.m.keypadKeyHeight
    }

    objectName: "checkout-intent-panel"
    implicitWidth: blocks.overpaymentVisible ? 320 : 0
    implicitHeight: blocks.overpaymentVisible ? content.implicitHeight : 0
    height: implicitHeight
    clip: true

    component Chip: AbstractButton {
        id: chip
        property bool chosen: false
        height: blocks.chipHeight
        contentItem: Label {
            text: chip.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            font.weight: Font.Bold
            color: chip.chosen ? Theme.onPrimaryContainer : Theme.onSurface
        }
        background: Rectangle {
            radius: 10
            color: chip.chosen ? Theme.primaryContainer : Theme.surfaceContainerHigh
            // The chosen chip also carries a primary edge: its container colour alone is pale.
            border.width: chip.chosen ? 2 : 0
            border.color: Theme.primary
            Behavior on color {
                ColorAnimation {
                    duration: 200
                }
            }
        }
    }

    component CorrectButton: AbstractButton {
        id: correct
        property bool small: false
        text: "\u270E  " + blocks.correctText
        implicitHeight: small ? 32 : 40
        implicitWidth: correctLabel.implicitWidth + 16
        onClicked: blocks.correctAmount()
        contentItem: Label {
            id: correctLabel
            text: correct.text
            verticalAlignment: Text.AlignVCenter
            font.family: Theme.fontFamily
            font.pixelSize: correct.small ? Theme.fontSizeCaption : Theme.fontSizeBody
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        background: Rectangle {
            radius: 8
            color: correct.down ? Theme.primaryContainer : "transparent"
        }
    }

    Column {
        id: content
        width: root.width
        spacing: 8
        visible: blocks.overpaymentVisible

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, compactCorrect.visible ? compactCorrect.implicitHeight : 0)
            Label {
                id: title
                objectName: "checkout-intent-title"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (compactCorrect.visible ? compactCorrect.width + 8 : 0)
                text: blocks.overpaymentTitle
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeSubtitle
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            CorrectButton {
                id: compactCorrect
                // One key for the one button shown.
                objectName: root.compact ? "checkout-intent-correct" : ""
                visible: root.compact
                small: true
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        Label {
            visible: blocks.showCash && !root.compact
            text: blocks.cashHeading
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.mutedText
        }
        Row {
            visible: blocks.showCash
            width: parent.width
            spacing: 8
            Chip {
                objectName: "checkout-intent-cash-change"
                width: (parent.width - parent.spacing) / 2
                text: blocks.cashChangeText
                chosen: blocks.cashChangeSelected
                onClicked: blocks.chooseCash("change")
            }
            Chip {
                objectName: "checkout-intent-cash-tip"
                width: (parent.width - parent.spacing) / 2
                text: blocks.cashTipText
                chosen: blocks.cashTipSelected
                onClicked: blocks.chooseCash("tip")
            }
        }

        Label {
            visible: blocks.showCard && !root.compact
            text: blocks.cardHeading
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.mutedText
        }
        Row {
            visible: blocks.showCard
            width: parent.width
            spacing: 8
            Chip {
                objectName: "checkout-intent-card-cashback"
                width: (parent.width - parent.spacing) / 2
                text: blocks.cardCashbackText
                chosen: blocks.cardCashbackSelected
                onClicked: blocks.chooseCard("cashback")
            }
            Chip {
                objectName: "checkout-intent-card-tip"
                width: (parent.width - parent.spacing) / 2
                text: blocks.cardTipText
                chosen: blocks.cardTipSelected
                onClicked: blocks.chooseCard("tip")
            }
        }

        CorrectButton {
            objectName: root.compact ? "" : "checkout-intent-correct"
            visible: !root.compact
        }
    }
}
