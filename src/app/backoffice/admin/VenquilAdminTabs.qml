import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Backoffice

// The sections of a page: at 260 wide or less a column of rows with icon and label, above a sideways
// scrolling row of chips (148 × 48, label only) that keeps the selected chip in view. Items: [{value, label,
// id, icon}]; the tab whose value equals `selected` is drawn selected. A tap reports the tab's value, also
// for the selected tab.
Item {
    id: root
    property var items: []
    property var selected
    signal tabSelected(var value)

    readonly property bool vertical: VenquilAdmin.tabsVertical(width)

    // Chips beyond the view: a scroll bar under the row.
    readonly property bool stripScrolls: !vertical && strip.contentWidth > strip.width + 0.5
    implicitHeight: vertical ? column.implicitHeight : (stripScrolls ? 48 + 10 : 48)

    Column {
        id: column
        visible: root.vertical
        width: root.width
        spacing: 2
        Repeater {
            model: root.vertical ? root.items : []
            delegate: Rectangle {
                id: row
                required property var modelData
                readonly property bool isSelected: modelData.value === root.selected
                objectName: "admin-tab-" + modelData.id
                width: column.width
                height: Math.max(44, label.implicitHeight + 16)
                radius: 8
                color: isSelected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
                                  : "transparent"
                Behavior on color {
                    ColorAnimation {
                        duration: 200
                    }
                }
                Label {
                    id: icon
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    horizontalAlignment: Text.AlignHCenter
                    text: row.modelData.icon || ""
                    font.family: Theme.fontFamily
                    font.pixelSize: 20
                    color: row.isSelected ? Theme.primary : Theme.mutedText
                }
                Label {
                    id: label
                    anchors.left: icon.right
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.label
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: row.isSelected ? Font.DemiBold : Font.Normal
                    color: row.isSelected ? Theme.primary : Theme.onSurface
                }
                TapHandler {
                    onTapped: root.tabSelected(row.modelData.value)
                }
            }
        }
    }

    Flickable {
        id: strip
        visible: !root.vertical
        // Whole chips only: the view ends after the last chip that fits, and a scroll comes to rest on a chip.
        width: VenquilAdmin.tabStripViewWidth(root.width, root.items.length)
        height: root.stripScrolls ? 48 + 10 : 48
        clip: true
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: Math.max(width, chips.implicitWidth)
        contentHeight: height
        ScrollBar.horizontal: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
        onMovementEnded: contentX = VenquilAdmin.tabStripRestingX(contentX, width, root.items.length)

        // The selected chip is scrolled into view, also when the page opens on a tab beyond the edge.
        function showSelected() {
            const index = root.items.findIndex(item => item.value === root.selected)
            if (index < 0 || width <= 0)
                return
            const left = index * (148 + chips.spacing)
            if (left < contentX)
                contentX = left
            else if (left + 148 > contentX + width)
                contentX = Math.min(left + 148 - width, contentWidth - width)
        }
        onWidthChanged: Qt.callLater(showSelected)
        onContentWidthChanged: Qt.callLater(showSelected)
        Connections {
            target: root
            function onSelectedChanged() {
                Qt.callLater(strip.showSelected)
            }
            function onItemsChanged() {
                Qt.callLater(strip.showSelected)
            }
        }
        Row {
            id: chips
            spacing: 8
            Repeater {
                model: root.vertical ? [] : root.items
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    readonly property bool isSelected: modelData.value === root.selected
                    objectName: "admin-tab-" + modelData.id
                    width: 148
                    height: 48
                    radius: 12
                    color: isSelected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.18)
                                      : Theme.surfaceContainerLow
                    border.width: isSelected ? 2 : 1
                    border.color: isSelected ? Theme.primary : Theme.outline
                    Label {
                        anchors.fill: parent
                        anchors.margins: 8
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: chip.modelData.label
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.weight: chip.isSelected ? Font.Bold : Font.Medium
                        color: chip.isSelected ? Theme.primary
                                               : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g,
                                                         Theme.onSurface.b, 0.82)
                    }
                    TapHandler {
                        onTapped: root.tabSelected(chip.modelData.value)
                    }
                }
            }
        }
    }
}
