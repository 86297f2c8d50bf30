import QtQuick
import Venquil.Theme

// One option of a prompt group, drawn like a product tile of the sales grid: name, price pill, stock badge,
// the green frame and check mark while chosen, faded while it takes no taps. The model computes every text
// and colour.
Item {
    id: root
    // An option entry of PosCustomisationOverlayModel.groups.
    required property var option
    // {selected, enabled} for the current selection.
    required property var live
    signal tapped()

    objectName: option.objectName
    opacity: live.enabled ? 1.0 : 0.45

    Rectangle {
        // The soft shadow of the chosen frame.
        visible: root.live.selected
        anchors.fill: frame
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        radius: 8
        color: "transparent"
        border.width: 6
        border.color: Qt.rgba(0.106, 0.369, 0.125, 0.22)
    }
    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 8
        color: root.option.background
        border.color: root.live.selected ? "#1B5E20" : root.option.border
        border.width: root.live.selected ? 2.5 : root.option.borderWidth
        clip: true

        Image {
            anchors.fill: parent
            anchors.margins: frame.border.width
            visible: root.option.imageSource !== ""
            source: root.option.imageSource
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
    }

    Text {
        id: name
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        anchors.rightMargin: root.live.selected ? 30 : 10
        text: root.option.name
        color: root.option.nameColor
        font.family: Theme.fontFamily
        font.pixelSize: 15
        font.weight: Font.Bold
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }

    Row {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 8
        spacing: 6

        Rectangle {
            radius: 6
            color: root.option.pillColor
            width: price.implicitWidth + 12
            height: price.implicitHeight + 6
            Text {
                id: price
                anchors.centerIn: parent
                text: root.option.priceText
                color: root.option.pillTextColor
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
        Rectangle {
            visible: root.option.hasStock
            objectName: "voorraad-" + root.option.optionId
            radius: 6
            color: root.option.hasStock ? root.option.stockFill : "transparent"
            width: stock.implicitWidth + 12
            height: stock.implicitHeight + 6
            Text {
                id: stock
                anchors.centerIn: parent
                text: root.option.hasStock ? root.option.stockLabel : ""
                color: root.option.hasStock ? root.option.stockText : "transparent"
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
    }

    Rectangle {
        // The check mark of a chosen option: a white tick in a green circle with a white ring.
        visible: root.live.selected
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 6
        width: 22
        height: 22
        radius: 11
        color: "#2E7D32"
        border.color: "white"
        border.width: 2
        Text {
            anchors.centerIn: parent
            text: "\u2713"
            color: "white"
            font.pixelSize: 13
            font.weight: Font.Bold
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.live.enabled
        onClicked: root.tapped()
    }
}
