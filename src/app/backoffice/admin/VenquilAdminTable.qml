import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Backoffice

// The back office's list: a table (heading band, rows in column shares) from 90 wide per column, else one
// card per row (title and a second line). Columns [{label, flex}]; rows [{id, cells, onTap, inactive,
// highlightColor}]; a row without `onTap` does not react. Every row is "admin-table-row-" + id.
Rectangle {
    id: root
    property var columns: []
    property var rows: []

    VenquilAdminTableLayout {
        id: layout
        width: root.width
        columns: root.columns
        rows: root.rows
    }

    radius: 10
    color: "transparent"
    border.width: 1
    border.color: Theme.outlineVariant
    clip: true

    function _tap(index) {
        const row = root.rows[index]
        if (row && typeof row.onTap === "function")
            row.onTap()
    }
    function _reacts(index) {
        const row = root.rows[index]
        return !!row && typeof row.onTap === "function"
    }

    Rectangle {
        id: heading
        objectName: "admin-table-heading"
        visible: layout.useTable
        x: 1
        y: 1
        width: root.width - 2
        height: layout.useTable ? 40 : 0
        radius: 9
        color: Theme.surfaceContainer
        Row {
            x: 12
            width: parent.width - 24
            height: parent.height
            Repeater {
                model: layout.useTable ? layout.labels : []
                delegate: Label {
                    required property string modelData
                    required property int index
                    width: parent.width * layout.columnShares[index]
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    rightPadding: 4
                    text: modelData
                    // A heading is never cut: it takes more lines and, when a word is wider than its column,
                    // a smaller size.
                    wrapMode: Text.WordWrap
                    maximumLineCount: 3
                    fontSizeMode: Text.Fit
                    minimumPixelSize: 9
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                }
            }
        }
    }
    Rectangle {
        visible: layout.useTable
        anchors.top: heading.bottom
        x: 1
        width: root.width - 2
        height: 1
        color: Theme.divider
    }

    ListView {
        id: list
        ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
        x: 1
        y: layout.useTable ? heading.height + 2 : 1
        width: root.width - 2
        height: root.height - y - 1
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.rows.length
        delegate: Rectangle {
            id: entry
            required property int index
            readonly property var row: root.rows[index]
            readonly property bool inactive: !!row && row.inactive === true
            // From the row itself: a binding on rowId() would not follow a later change of the rows.
            objectName: "admin-table-row-" + (row && row.id !== undefined ? row.id : "")
            width: list.width
            height: layout.useTable ? 44 : Math.max(56, card.implicitHeight + 20)
            color: row && row.highlightColor ? row.highlightColor : "transparent"
            enabled: root._reacts(index)

            Row {
                visible: layout.useTable
                x: 12
                width: parent.width - 24
                height: parent.height
                Repeater {
                    model: layout.useTable ? layout.tableCells(entry.index) : []
                    delegate: Label {
                        required property string modelData
                        required property int index
                        width: parent.width * layout.columnShares[index]
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        rightPadding: 8
                        text: modelData
                        elide: Text.ElideRight
                        // A cell too long for its column ends in an ellipsis.
                        property bool mayElide: true
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        color: entry.inactive ? Theme.mutedText : Theme.onSurface
                    }
                }
            }
            Column {
                id: card
                visible: !layout.useTable
                x: 12
                width: parent.width - 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Label {
                    width: parent.width
                    text: layout.useTable ? "" : layout.cardTitle(entry.index)
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.DemiBold
                    color: entry.inactive ? Theme.mutedText : Theme.onSurface
                }
                Label {
                    readonly property string subtitle: layout.useTable ? "" : layout.cardSubtitle(entry.index)
                    visible: subtitle !== ""
                    width: parent.width
                    text: subtitle
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.mutedText
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.divider
            }
            TapHandler {
                onTapped: root._tap(entry.index)
            }
        }
    }
}
