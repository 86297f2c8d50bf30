import QtQuick
import Venquil.Theme

// One product card of the kiosk grid; `card` is an entry of PosKioskBrowsingModel.cards. A sold-out card is
// drawn at half opacity and its tap only tells the guest (the model decides).
Item {
    id: root
    required property var card
    property bool large: false
    property real letterSize: 48
    property real plusSize: 40
    property real badgeFontSize: 15
    property color accent: "green"

    signal tapped()

    objectName: card.objectName
    opacity: card.opacity

    // Soft elevation.
    Rectangle {
        anchors.fill: frame
        anchors.topMargin: 2
        radius: frame.radius
        color: Theme.shadow
        opacity: 0.12
    }
    Rectangle {
        id: frame
        anchors.fill: parent
        anchors.bottomMargin: 2
        radius: 18
        color: Theme.background
        border.width: 1
        border.color: Theme.outlineVariant
        clip: true

        Column {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8

            Item {
                id: pictureArea
                width: parent.width
                height: width / 1.2
                KioskBeeld {
                    anchors.fill: parent
                    picture: root.card
                    letterSize: root.letterSize
                    radius: 12
                }
                Rectangle {
                    objectName: root.card.objectName + "-badge"
                    visible: root.card.hasBadge
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 8
                    height: badgeText.implicitHeight + 8
                    width: Math.max(height, badgeText.implicitWidth + 20)
                    radius: height / 2
                    color: root.accent
                    border.width: 1
                    border.color: Qt.rgba(0, 0, 0, 0.1)
                    Text {
                        id: badgeText
                        objectName: root.card.objectName + "-badge-text"
                        anchors.centerIn: parent
                        text: root.card.badgeText
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: root.badgeFontSize
                        font.bold: true
                    }
                }
            }
            Text {
                width: parent.width
                height: parent.height - pictureArea.height - priceRow.height - 16
                text: root.card.name
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: root.large ? 20 : 16
                font.bold: true
            }
            Item {
                id: priceRow
                width: parent.width
                height: root.plusSize
                Text {
                    objectName: root.card.objectName + "-price"
                    anchors.left: parent.left
                    anchors.right: plus.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.card.priceText
                    elide: Text.ElideRight
                    color: root.card.priceColour
                    font.family: Theme.fontFamily
                    font.pixelSize: root.large ? 22 : 18
                    font.weight: Font.Black
                }
                Rectangle {
                    id: plus
                    anchors.right: parent.right
                    width: root.plusSize
                    height: root.plusSize
                    radius: 10
                    color: root.accent
                    Text {
                        anchors.centerIn: parent
                        text: "+"
                        color: "white"
                        font.pixelSize: root.plusSize * 0.6
                        font.bold: true
                    }
                }
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
