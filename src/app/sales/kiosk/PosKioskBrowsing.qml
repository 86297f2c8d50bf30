import QtQuick
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// The kiosk's product browsing: the notice strip of the fallback layout, the category rail and the grid of
// product cards. The view model decides the layout, the entries and every measure.
Item {
    id: root
    objectName: "kiosk-browsing"
    required property PosShellPageState page
    // The screen's logical width (the wide measures start at 1200).
    property real screenWidth: width

    PosKioskBrowsingModel {
        id: browsing
        page: root.page
        dark: Theme.dark
        screenWidth: root.screenWidth
        gridWidth: gridArea.width - 2 * gridArea.pad
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "kiosk-notice-strip"
            visible: browsing.showNoticeStrip
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? noticeRow.implicitHeight + 20 : 0
            color: browsing.look.noticeFill
            Row {
                id: noticeRow
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 10
                // The info sign: an "i" in a ring.
                Rectangle {
                    width: 20
                    height: 20
                    radius: 10
                    color: "transparent"
                    border.width: 1.5
                    border.color: browsing.look.noticeTextColour
                    Text {
                        anchors.centerIn: parent
                        text: "i"
                        color: browsing.look.noticeTextColour
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.bold: true
                    }
                }
                Text {
                    objectName: "kiosk-notice-text"
                    width: parent.width - 30
                    text: browsing.noticeText
                    wrapMode: Text.Wrap
                    color: browsing.look.noticeTextColour
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            KioskCategoryRail {
                Layout.fillHeight: true
                Layout.preferredWidth: browsing.look.railWidth
                color: browsing.look.railFill
                entries: browsing.railEntries
                pictureSize: browsing.look.tilePictureSize
                letterSize: browsing.look.tileLetterSize
                onSelected: categoryId => browsing.selectCategory(categoryId)
            }

            Item {
                id: gridArea
                readonly property real pad: 16
                Layout.fillWidth: true
                Layout.fillHeight: true

                RowLayout {
                    id: header
                    visible: browsing.hasHeading
                    x: gridArea.pad
                    y: gridArea.pad
                    width: gridArea.width - 2 * gridArea.pad
                    height: visible ? implicitHeight : 0
                    Text {
                        objectName: "kiosk-grid-heading"
                        Layout.fillWidth: true
                        text: browsing.heading
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: browsing.look.headingSize
                        font.bold: true
                    }
                    Text {
                        objectName: "kiosk-grid-count"
                        visible: browsing.countText !== ""
                        text: browsing.countText
                        color: Theme.mutedText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                    }
                }

                Text {
                    objectName: "kiosk-grid-empty"
                    visible: browsing.showEmpty
                    anchors.centerIn: parent
                    text: browsing.emptyText
                    color: Theme.mutedText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeSubtitle
                }

                GridView {
                    id: grid
                    objectName: "kiosk-product-grid"
                    visible: !browsing.showEmpty
                    x: gridArea.pad
                    y: header.y + header.height + (header.visible ? 12 : 0)
                    width: gridArea.width - 2 * gridArea.pad + browsing.look.spacing
                    height: gridArea.height - y
                    clip: true
                    cellWidth: browsing.look.cellWidth + browsing.look.spacing
                    cellHeight: browsing.look.cellHeight + browsing.look.spacing
                    boundsBehavior: Flickable.StopAtBounds
                    model: browsing.cards

                    delegate: Item {
                        id: place
                        required property var modelData
                        required property int index
                        width: grid.cellWidth
                        height: grid.cellHeight
                        KioskProductCard {
                            width: browsing.look.cellWidth
                            height: browsing.look.cellHeight
                            card: place.modelData
                            large: browsing.look.large
                            letterSize: browsing.look.cardLetterSize
                            plusSize: browsing.look.plusSize
                            badgeFontSize: browsing.look.badgeFontSize
                            accent: browsing.look.accent
                            onTapped: browsing.tapCard(place.index)
                        }
                    }
                }
            }
        }
    }
}
