import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// One parked bill in the parked orders panel: its short number and lock badge, the owner line, the time,
// the units, the total and the customer. A tap reports the order id.
Rectangle {
    id: tile
    // One entry of PosParkedOrdersPanelModel.tiles.
    required property var entry
    property string amountColor: "#ff2e7d32"
    signal tapped(string orderId)

    objectName: entry.key
    radius: Theme.radius
    color: tap.pressed ? Theme.surfaceContainerHigh : Theme.card
    border.width: 1
    border.color: Theme.outlineVariant
    clip: true

    Column {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 4

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, badge.height)
            Label {
                id: title
                anchors.left: parent.left
                anchors.right: badge.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                text: tile.entry.title
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeSubtitle
                font.weight: Font.Bold
            }
            Rectangle {
                id: badge
                objectName: tile.entry.key + "-badge"
                readonly property bool warning: tile.entry.badgeKind === "warning"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: badgeText.implicitWidth + 12
                height: badgeText.implicitHeight + 4
                radius: height / 2
                color: warning ? Theme.warningContainer : Theme.successContainer
                border.width: 1
                border.color: warning ? Theme.warning : Theme.success
                Label {
                    id: badgeText
                    anchors.centerIn: parent
                    text: tile.entry.badgeText
                    color: badge.warning ? Theme.onWarningContainer : Theme.onSuccessContainer
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
            }
        }
        Label {
            objectName: tile.entry.key + "-other-user"
            visible: tile.entry.otherUser
            text: tile.entry.otherUserText
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
        }
        Label {
            objectName: tile.entry.key + "-time"
            text: tile.entry.timeText
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
        }
        Label {
            objectName: tile.entry.key + "-not-at-hub"
            visible: tile.entry.notAtHubText !== ""
            width: parent.width
            text: tile.entry.notAtHubText
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.error
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            font.weight: Font.DemiBold
        }
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        spacing: 2

        Label {
            objectName: tile.entry.key + "-units"
            text: tile.entry.unitsText
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            font.weight: Font.DemiBold
        }
        Label {
            objectName: tile.entry.key + "-total"
            width: parent.width
            text: tile.entry.amountText
            elide: Text.ElideRight
            color: tile.amountColor
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeHeadline
            font.weight: Font.ExtraBold
        }
        Label {
            objectName: tile.entry.key + "-customer"
            visible: tile.entry.customerName !== ""
            width: parent.width
            text: tile.entry.customerName
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
        }
    }

    MouseArea {
        id: tap
        anchors.fill: parent
        onClicked: tile.tapped(tile.entry.orderId)
    }
}
