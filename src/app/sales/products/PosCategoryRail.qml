import QtQuick
import Venquil.Sales

// The compact layout's vertical category list: "Alle", the main tabs, and the sub-tabs below the main tab
// of the selection; it scrolls without a scrollbar.
PosHiddenScrollbarFlickable {
    id: root
    objectName: "category-rail-scroll"
    required property PosShellPageState page
    // Button entries of PosProductPanelModel, top to bottom.
    required property var entries
    property real spacing: 6
    property real buttonRadius: 10
    property real buttonPadding: 6
    property real lineHeight: 1.15

    signal categorySelected(string categoryId)

    contentWidth: width
    contentHeight: column.height

    Column {
        id: column
        spacing: root.spacing

        Repeater {
            model: root.entries

            PosCategoryButton {
                required property var modelData
                page: root.page
                entry: modelData
                radius: root.buttonRadius
                padding: root.buttonPadding
                lineHeight: root.lineHeight
                onTapped: categoryId => root.categorySelected(categoryId)
            }
        }
    }
}
