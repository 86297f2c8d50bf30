import QtQuick
import Venquil.Sales

// One row of category buttons that scrolls sideways without a scrollbar; each button is followed by a gap.
Item {
    id: root
    required property PosShellPageState page
    // Button entries of PosProductPanelModel.
    required property var entries
    // The objectName of the scroll area.
    property string scrollName: ""
    property real spacing: 8
    property real buttonRadius: 10
    property real buttonPadding: 6
    property real lineHeight: 1.15

    signal categorySelected(string categoryId)

    PosHiddenScrollbarFlickable {
        objectName: root.scrollName
        anchors.fill: parent
        horizontal: true
        contentWidth: row.width
        contentHeight: height

        Row {
            id: row
            height: root.height

            Repeater {
                model: root.entries

                Item {
                    id: slot
                    required property var modelData
                    width: button.width + root.spacing
                    height: row.height

                    PosCategoryButton {
                        id: button
                        page: root.page
                        entry: slot.modelData
                        radius: root.buttonRadius
                        padding: root.buttonPadding
                        lineHeight: root.lineHeight
                        onTapped: categoryId => root.categorySelected(categoryId)
                    }
                }
            }
        }
    }
}
