import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// The kiosk's order bar and the list of the order's lines that opens above it. Its height is the bar's
// plus the open list's, so the grid above becomes shorter while the list is open.
Item {
    id: root
    objectName: "kiosk-order-bar"
    required property PosShellPageState page
    property real screenWidth: width
    // The page height the open list may take 55 % of.
    property real screenHeight: 800

    implicitHeight: sheet.height + bar.height

    PosKioskOrderBarModel {
        id: order
        page: root.page
        dark: Theme.dark
        screenWidth: root.screenWidth
    }

    Rectangle {
        id: sheet
        objectName: "kiosk-order-sheet"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bar.top
        readonly property real wanted: order.expanded && order.hasOrder
                                       ? Math.min(root.screenHeight * 0.55, list.contentHeight + 16) : 0
        height: wanted
        visible: height > 0.5
        clip: true
        color: Theme.background
        Behavior on height {
            NumberAnimation { duration: 250; easing.type: Easing.InOutQuad }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 1
            color: Theme.outlineVariant
        }
        ListView {
            id: list
            objectName: "kiosk-order-lines"
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            anchors.topMargin: 8
            model: order.lines
            boundsBehavior: Flickable.StopAtBounds
            delegate: Column {
                id: entry
                required property var modelData
                required property int index
                width: ListView.view.width
                Rectangle {
                    visible: entry.index > 0
                    width: parent.width
                    height: 1
                    color: Theme.outlineVariant
                }
                KioskBonRegel {
                    width: parent.width
                    height: implicitHeight
                    line: entry.modelData
                    padding: order.look.rowPadding
                    pictureEdge: order.look.rowPictureEdge
                    letterSize: order.look.rowLetterSize
                    qtyEdge: order.look.qtyButtonEdge
                    optionIndent: order.look.optionIndent
                    onMinus: order.minus(entry.modelData.key)
                    onPlus: order.plus(entry.modelData.key)
                    onRemove: order.remove(entry.modelData.key)
                    onRemoveOption: optionLineId => order.removeOption(optionLineId)
                }
            }
        }
    }

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: order.look.buttonHeight + 32
        color: order.look.barFill

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            spacing: 14

            // The toggle area: thumbnail or basket, the two lines of text and the view button.
            Item {
                objectName: "kiosk-order-summary"
                Layout.fillWidth: true
                Layout.fillHeight: true
                RowLayout {
                    anchors.fill: parent
                    spacing: 14
                    Item {
                        Layout.preferredWidth: order.look.thumbEdge
                        Layout.preferredHeight: order.look.thumbEdge
                        Rectangle {
                            objectName: "kiosk-order-thumbnail"
                            visible: order.hasOrder
                            anchors.fill: parent
                            radius: order.look.thumbEdge * 0.28
                            color: order.look.barFill
                            border.width: 2
                            border.color: order.look.barFill
                            clip: true
                            KioskBeeld {
                                anchors.fill: parent
                                anchors.margins: 2
                                radius: parent.radius
                                picture: order.thumbnail
                                letterSize: order.look.thumbEdge * 0.36
                            }
                        }
                        // Basket: handle over a body.
                        Item {
                            objectName: "kiosk-order-basket"
                            visible: !order.hasOrder
                            anchors.centerIn: parent
                            width: 30
                            height: 28
                            Rectangle {
                                x: 8
                                width: 14
                                height: 14
                                radius: 7
                                color: "transparent"
                                border.width: 2.5
                                border.color: order.look.barText
                            }
                            Rectangle {
                                y: 9
                                width: 30
                                height: 19
                                radius: 4
                                color: order.look.barText
                            }
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            objectName: "kiosk-order-title"
                            Layout.fillWidth: true
                            text: order.titleText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            opacity: 0.75
                            color: order.look.barText
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                        }
                        Text {
                            objectName: "kiosk-order-total"
                            Layout.fillWidth: true
                            text: order.subText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: order.look.barText
                            font.family: Theme.fontFamily
                            font.pixelSize: order.look.totalSize
                            font.weight: order.hasOrder ? Font.Black : Font.DemiBold
                        }
                    }
                    KioskOutlinedButton {
                        objectName: "kiosk-order-toggle-button"
                        visible: order.hasOrder
                        Layout.preferredHeight: order.look.buttonHeight
                        text: order.toggleText
                        trailing: "\u25B2"
                        trailingRotation: order.expanded ? 180 : 0
                        textColour: order.look.barText
                        borderColour: order.look.outlineColour
                        onClicked: order.toggle()
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    z: -1
                    enabled: order.hasOrder
                    onClicked: order.toggle()
                }
            }

            KioskOutlinedButton {
                objectName: "kiosk-order-cancel-button"
                visible: order.hasOrder
                Layout.preferredHeight: order.look.buttonHeight
                text: order.cancelText
                textColour: order.look.barText
                borderColour: order.look.outlineColour
                onClicked: order.cancel()
            }

            AbstractButton {
                id: checkout
                objectName: "kiosk-checkout-button"
                Layout.preferredHeight: order.look.buttonHeight
                Layout.preferredWidth: Math.max(order.look.checkoutMinWidth, checkoutLabel.implicitWidth + 40)
                enabled: order.hasOrder
                onClicked: order.checkout()
                background: Rectangle {
                    radius: 14
                    color: order.look.checkoutFill
                }
                contentItem: Text {
                    id: checkoutLabel
                    text: order.checkoutText + "  \u2192"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: order.look.checkoutTextColour
                    font.family: Theme.fontFamily
                    font.pixelSize: order.look.checkoutFontSize
                    font.weight: Font.Black
                }
            }
        }
    }
}
