import QtQuick
import Venquil.Theme
import Venquil.Sales

// Category navigation above (compact: beside) the product grid. The view model decides the rows, the form
// and sizing of the grid and every tile; taps go back to it.
Item {
    id: root
    objectName: "pos-product-panel"
    required property PosShellPageState page

    PosProductPanelModel {
        id: panel
        page: root.page
        dark: Theme.dark
        gridWidth: gridArea.width
        gridHeight: gridArea.height
    }

    PosCategoryRail {
        id: rail
        visible: panel.compact
        page: root.page
        entries: panel.railEntries
        x: 0
        y: 0
        width: panel.railWidth
        height: root.height
        spacing: panel.railSpacing
        buttonRadius: panel.buttonRadius
        buttonPadding: panel.buttonPadding
        lineHeight: panel.buttonLineHeight
        onCategorySelected: categoryId => panel.selectCategory(categoryId)
    }

    PosCategoryTabs {
        id: mainRow
        objectName: "category-tabs"
        scrollName: "category-tabs-scroll"
        visible: !panel.compact
        page: root.page
        entries: panel.mainTabs
        x: 0
        y: 0
        width: root.width
        height: panel.mainRowHeight
        spacing: panel.rowSpacing
        buttonRadius: panel.buttonRadius
        buttonPadding: panel.buttonPadding
        lineHeight: panel.buttonLineHeight
        onCategorySelected: categoryId => panel.selectCategory(categoryId)
    }

    PosCategoryTabs {
        id: subRow
        objectName: "category-subtabs"
        scrollName: "category-subtabs-scroll"
        visible: !panel.compact && panel.subTabs.length > 0
        page: root.page
        entries: panel.subTabs
        x: 0
        y: mainRow.height + panel.subRowGap
        width: root.width
        height: panel.subRowHeight
        spacing: panel.rowSpacing
        buttonRadius: panel.buttonRadius
        buttonPadding: panel.buttonPadding
        lineHeight: panel.buttonLineHeight
        onCategorySelected: categoryId => panel.selectCategory(categoryId)
    }

    Item {
        id: gridArea
        x: panel.compact ? rail.width + panel.railSpacing : 0
        y: panel.compact ? 0 : (subRow.visible ? subRow.y + subRow.height : mainRow.height) + panel.gridGap
        width: root.width - x
        height: Math.max(0, root.height - y)

        Text {
            visible: panel.showEmptyText
            anchors.centerIn: parent
            text: panel.emptyText
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
        }

        // Only the places in view (and a screen's worth around them) exist as items: a catalogue of
        // thousands costs a tap, a frame and the pointer's way to its tile no more than a few dozen.
        GridView {
            id: grid
            objectName: "product-grid"
            visible: !panel.showEmptyText
            anchors.fill: parent
            // As the other strips: dragged by every pointer kind, no scrollbar, stops at its ends.
            readonly property bool scrollsWithoutBar: true
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            pressDelay: 0
            // Only a scrolling grid clips: a grid that fits keeps its outer borders whole.
            clip: panel.scrolls
            interactive: panel.scrolls
            keyNavigationEnabled: false
            highlightFollowsCurrentItem: false
            currentIndex: -1
            // A column's share of the width (a hair less, so that rounding never drops a column); each
            // tile is moved to where a grid with the spacing between the columns puts it.
            cellWidth: panel.columns > 0 ? width / panel.columns - 0.01 : width
            cellHeight: panel.rowHeight + panel.gridSpacing
            // No spacing after the last row.
            bottomMargin: -panel.gridSpacing
            cacheBuffer: Math.max(0, height)
            model: panel.cellModel

            delegate: Item {
                id: place
                required property var tile
                required property int index
                width: grid.cellWidth
                height: grid.cellHeight

                Loader {
                    readonly property int column: panel.columns > 0 ? place.index % panel.columns : 0
                    x: column * (panel.cellWidth + panel.gridSpacing) - column * grid.cellWidth
                    width: panel.cellWidth
                    height: panel.rowHeight
                    sourceComponent: place.tile.kind === "tile" ? tileComponent : emptyComponent
                }

                // Taps while the register is busy are refused by the model (no binding per tile).
                Component {
                    id: tileComponent
                    PosProductShellGridTile {
                        page: root.page
                        tile: place.tile
                        onTapped: panel.tapCell(place.index)
                    }
                }
                Component {
                    id: emptyComponent
                    PosEmptyGridCell {
                        page: root.page
                        fill: panel.emptyCellFill
                        borderColour: panel.emptyCellBorder
                    }
                }
            }
        }
    }
}
