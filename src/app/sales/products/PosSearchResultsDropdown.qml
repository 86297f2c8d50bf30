import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The product search results under the top bar: a raised card with one row per result.
Item {
    id: root
    objectName: "pos-search-results"
    required property PosShellPageState page
    // The frame gives the top bar's dropdown width.
    property real dropdownWidth: 560

    visible: results.shown
    width: dropdownWidth
    height: results.dropdownHeight

    PosSearchResultsModel {
        id: results
        page: root.page
    }

    // Shadow of the raised card.
    Rectangle {
        anchors.fill: card
        anchors.topMargin: 2
        anchors.bottomMargin: -3
        radius: card.radius
        color: Theme.shadow
        opacity: 0.18
    }

    Rectangle {
        id: card
        objectName: "search-results-dropdown"
        anchors.fill: parent
        radius: 12
        color: Theme.surface
        border.width: 1
        border.color: Theme.outlineVariant
        clip: true

        Flickable {
            anchors.fill: parent
            contentWidth: width
            contentHeight: rowsColumn.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            Column {
                id: rowsColumn
                width: parent.width

                Repeater {
                    model: results.rows
                    delegate: Column {
                        id: entry
                        required property var modelData
                        required property int index
                        width: rowsColumn.width

                        Rectangle {
                            visible: entry.index > 0
                            width: parent.width
                            height: 1
                            color: Theme.divider
                        }

                        ItemDelegate {
                            id: row
                            objectName: entry.modelData.objectName
                            width: parent.width
                            height: results.rowHeight
                            leftPadding: results.sidePadding
                            rightPadding: results.sidePadding
                            focusPolicy: Qt.NoFocus
                            onClicked: results.select(entry.modelData.productId)

                            background: Rectangle {
                                color: row.down ? Theme.surfaceContainerHigh : "transparent"
                            }

                            contentItem: Row {
                                spacing: results.columnGap

                                // The thumbnail: the product image, or the inventory glyph without one.
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: results.thumbnailSize
                                    height: results.thumbnailSize
                                    radius: 6
                                    color: "transparent"
                                    border.width: 1
                                    border.color: Theme.outlineVariant
                                    clip: true

                                    Image {
                                        id: thumb
                                        anchors.fill: parent
                                        anchors.margins: 1
                                        source: entry.modelData.imageUrl
                                        fillMode: Image.PreserveAspectCrop
                                        asynchronous: true
                                        cache: true
                                        visible: status === Image.Ready
                                    }
                                    Label {
                                        anchors.centerIn: parent
                                        visible: entry.modelData.imageUrl === "" || thumb.status === Image.Error
                                        text: "\u25A4"
                                        font.family: Theme.fontFamily
                                        font.pixelSize: 16
                                        color: Theme.mutedText
                                    }
                                }

                                // The name, with the barcode or SKU in small text under it.
                                Column {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: results.nameWidth(row.availableWidth)
                                    spacing: 2

                                    Label {
                                        objectName: entry.modelData.objectName + "-name"
                                        // A name too long for the row still ends in an ellipsis.
                                        property bool mayElide: true
                                        width: parent.width
                                        text: entry.modelData.name
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontSizeBody
                                        color: Theme.onSurface
                                    }
                                    Label {
                                        objectName: entry.modelData.objectName + "-code"
                                        property bool mayElide: true
                                        width: parent.width
                                        text: entry.modelData.code
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontSizeCaption
                                        color: Theme.mutedText
                                    }
                                }

                                Label {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: results.priceWidth
                                    horizontalAlignment: Text.AlignRight
                                    text: entry.modelData.price
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSizeBody
                                    font.weight: Font.Bold
                                    color: Theme.onSurface
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
