import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Backoffice

// Search, filter and primary action of a list page. From 640 wide one row (button, free space, search field
// of 220, a gap of 12, the filter; the field gives way to a long button label, or the row wraps with the
// button above); below stacked (button and field at full width, the filter in a strip that scrolls
// sideways). The page owns the query and the filter; the field follows a new query from the
// page but never the page's echo of what is typed.
Item {
    id: root
    property string primaryLabel: ""
    property bool primaryEnabled: true
    property string searchQuery: ""
    // "actief", "inactief" or "beide".
    property string activeFilter: "actief"
    signal primary()
    signal searchChanged(string text)
    signal activeFilterChosen(string value)

    readonly property var layout: VenquilAdmin.toolbarLayout(width, primaryButton.implicitWidth,
                                                               segments.implicitWidth)
    readonly property bool oneRow: layout.oneRow
    property string _previousQuery: ""

    implicitHeight: layout.height

    Component.onCompleted: {
        search.text = searchQuery
        _previousQuery = searchQuery
    }
    onSearchQueryChanged: {
        const update = VenquilAdmin.searchFieldUpdate(_previousQuery, searchQuery, search.text)
        _previousQuery = searchQuery
        if (update.replace) {
            search.text = update.text
            search.cursorPosition = search.text.length
        }
    }

    Button {
        id: primaryButton
        objectName: "admin-toolbar-primary-button"
        x: 0
        y: 0
        width: root.oneRow ? implicitWidth : root.width
        height: 48
        enabled: root.primaryEnabled
        focusPolicy: Qt.NoFocus
        text: "+  " + root.primaryLabel
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        font.weight: Font.DemiBold
        leftPadding: 20
        rightPadding: 20
        onClicked: root.primary()
        background: Rectangle {
            radius: 10
            color: !primaryButton.enabled ? Theme.surfaceContainerHigh
                   : primaryButton.down ? Qt.darker(Theme.primary, 1.1) : Theme.primary
        }
        contentItem: Label {
            text: primaryButton.text
            font: primaryButton.font
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: primaryButton.enabled ? Theme.onPrimary : Theme.mutedText
        }
    }

    TextField {
        id: search
        objectName: "admin-toolbar-search-field"
        x: root.oneRow ? filterStrip.x - 12 - width : 0
        y: root.layout.searchY
        width: root.layout.searchWidth
        height: 48
        placeholderText: "Zoeken\u2026"
        leftPadding: 40
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        color: Theme.onSurface
        inputMethodHints: Qt.ImhNoPredictiveText
        onTextEdited: root.searchChanged(text)
        background: Rectangle {
            radius: 10
            color: Theme.surfaceContainerHigh
            // The magnifier.
            Rectangle {
                x: 14
                y: 15
                width: 14
                height: 14
                radius: 7
                color: "transparent"
                border.width: 2
                border.color: Theme.mutedText
            }
            Rectangle {
                x: 25
                y: 29
                width: 7
                height: 2
                rotation: 45
                color: Theme.mutedText
            }
        }
    }

    Flickable {
        id: filterStrip
        objectName: "admin-toolbar-active-filter"
        x: root.oneRow ? root.width - width : 0
        y: root.oneRow ? root.layout.searchY + 4 : 112
        width: root.oneRow ? segments.implicitWidth : root.width
        height: 40
        clip: true
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: segments.implicitWidth
        contentHeight: 40
        Row {
            id: segments
            Repeater {
                model: VenquilAdmin.activeFilterOptions()
                delegate: Button {
                    id: segment
                    required property var modelData
                    required property int index
                    readonly property bool isSelected: modelData.value === root.activeFilter
                    objectName: "admin-toolbar-active-filter-" + modelData.value
                    width: 96
                    height: 40
                    focusPolicy: Qt.NoFocus
                    text: modelData.label
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: isSelected ? Font.DemiBold : Font.Normal
                    onClicked: {
                        if (!isSelected)
                            root.activeFilterChosen(modelData.value)
                    }
                    background: Rectangle {
                        radius: 8
                        color: segment.isSelected ? Theme.secondaryContainer : Theme.surface
                        border.width: 1
                        border.color: Theme.outline
                    }
                    contentItem: Label {
                        text: segment.text
                        font: segment.font
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: segment.isSelected ? Theme.onSecondaryContainer : Theme.onSurface
                    }
                }
            }
        }
    }
}
