import QtQuick
import Venquil.Theme
import Venquil.Sales

// One product of the sales grid: name, "Modifier" line, price and stock pills, optionally a photo, and the
// sold-out layer (which lets taps through). The view model computes every measure, text and colour.
Item {
    id: root
    required property PosShellPageState page
    // A tile entry of PosProductPanelModel.
    required property var tile

    signal tapped()

    objectName: tile.objectName
    readonly property real pad: tile.padding
    readonly property bool photoShown: tile.hasImage && photo.status === Image.Ready

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 8
        color: root.tile.background
        border.color: root.tile.border
        border.width: root.tile.borderWidth
    }

    Item {
        // The photo inside the border, with the gradient that keeps the texts readable.
        visible: root.tile.hasImage
        anchors.fill: parent
        anchors.margins: root.tile.borderWidth
        clip: true

        Rectangle {
            anchors.fill: parent
            radius: root.tile.imageRadius
            color: root.tile.imageFallback
            visible: !root.photoShown
        }
        Image {
            id: photo
            anchors.fill: parent
            source: root.tile.imageSource
            cache: true
            asynchronous: true
            fillMode: root.tile.imageContain ? Image.PreserveAspectFit : Image.PreserveAspectCrop
            visible: root.photoShown
        }
        Rectangle {
            anchors.fill: parent
            radius: root.tile.imageRadius
            gradient: Gradient {
                GradientStop { position: 0.0; color: root.tile.gradient[0] }
                GradientStop { position: 0.45; color: root.tile.gradient[1] }
                GradientStop { position: 0.70; color: root.tile.gradient[2] }
                GradientStop { position: 1.0; color: root.tile.gradient[3] }
            }
        }
    }

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: root.pad
        spacing: 2

        Item {
            width: parent.width
            height: name.height

            Text {
                // The soft shadow under texts on a photo.
                visible: root.tile.shadow
                x: 0
                y: 1
                width: parent.width
                text: name.text
                color: "#66000000"
                font: name.font
                wrapMode: name.wrapMode
                maximumLineCount: name.maximumLineCount
                elide: name.elide
                property bool mayElide: true
            }
            Text {
                id: name
                width: parent.width
                text: root.tile.name
                color: root.tile.nameColor
                font.family: Theme.fontFamily
                font.pixelSize: Math.floor(root.tile.nameSize)
                font.weight: Font.Bold
                wrapMode: Text.WordWrap
                maximumLineCount: root.tile.nameLines
                elide: Text.ElideRight
                // A name longer than the tile's lines ends in an ellipsis.
                property bool mayElide: true
            }
        }
        Text {
            visible: root.tile.isModifier
            width: parent.width
            text: root.tile.modifierText
            color: root.tile.modifierColor
            font.family: Theme.fontFamily
            font.pixelSize: Math.floor(root.tile.modifierSize)
            font.weight: Font.DemiBold
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }

    component Pill: Rectangle {
        id: pill
        property string label
        property color fill
        property color textColour
        property bool alignRight: false
        property real maxWidth: 100
        radius: 6
        color: fill
        width: Math.min(maxWidth, pillText.implicitWidth + 2 * root.tile.pillPaddingH)
        height: pillText.implicitHeight + 2 * root.tile.pillPaddingV
        Text {
            id: pillText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, pill.maxWidth - 2 * root.tile.pillPaddingH)
            text: pill.label
            color: pill.textColour
            font.family: Theme.fontFamily
            font.pixelSize: Math.floor(root.tile.pillFontSize)
            font.weight: Font.Bold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 6
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Item {
        // The bottom line: price pill and stock pill side by side, or the one there is.
        id: bottom
        visible: !root.tile.soldOut && (root.tile.hasPrice || root.tile.hasStock)
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: root.pad
        height: Math.max(pricePill.height, stockPill.height)
        readonly property bool both: root.tile.hasPrice && root.tile.hasStock
        readonly property real half: both ? (width - 4) / 2 : width

        Pill {
            id: pricePill
            visible: root.tile.hasPrice
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            maxWidth: bottom.half
            label: root.tile.priceText
            fill: root.tile.pillColor
            textColour: root.tile.pillTextColor
        }
        Pill {
            id: stockPill
            objectName: root.tile.hasStock && !root.tile.soldOut ? root.tile.stockObjectName : ""
            visible: root.tile.hasStock
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            maxWidth: bottom.half
            label: root.tile.stockLabel || ""
            fill: root.tile.stockFill || "transparent"
            textColour: root.tile.stockText || "transparent"
        }
    }

    Rectangle {
        // Sold out: the tile dimmed, the stock pill bottom left; taps still reach the tile.
        objectName: root.tile.soldOut ? root.tile.dimObjectName : ""
        visible: root.tile.soldOut
        anchors.fill: parent
        radius: 8
        color: root.tile.dimFill

        Pill {
            objectName: root.tile.soldOut ? root.tile.stockObjectName : ""
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: root.pad
            maxWidth: parent.width - 2 * root.pad
            label: root.tile.stockLabel || ""
            fill: root.tile.stockFill || "transparent"
            textColour: root.tile.stockText || "transparent"
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
