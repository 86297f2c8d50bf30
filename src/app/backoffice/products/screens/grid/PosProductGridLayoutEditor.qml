import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Backoffice

// The fixed product grid editor: header (title, create or clear, screen format), the article picker beside
// the grid, the footer hint. Products are dragged from the picker onto a cell; a filled cell held for
// 300 ms and moved is dragged onto another cell (a swap); held and released without moving it is cleared; a
// tap opens the cell's sheets. Everything it shows and does comes from PosProductGridEditorModel.
Item {
    id: root
    objectName: "pos-grid-editor"
    property VenquilBackofficeContext context: null
    property Item dialogHost: null
    property string scope: "screenCategory"
    property string scopeId: ""
    property bool compact: false
    property bool tileColorsEnabled: false
    readonly property alias model: editor

    // The drag under way: {fromPicker, productId, fromRow, fromColumn, name}, or null.
    property var dragging: null
    readonly property real inner: compact ? 10 : 16

    PosProductGridEditorModel {
        id: editor
        context: root.context
        dialogHost: root.dialogHost
        scope: root.scope
        scopeId: root.scopeId
        compact: root.compact
        tileColorsEnabled: root.tileColorsEnabled
    }
    Component.onCompleted: Qt.callLater(() => editor.start(root.Window.width, root.Window.height))

    function beginDrag(payload, item, x, y) {
        dragging = payload
        dragMove(item, x, y)
    }
    function dragMove(item, x, y) {
        const p = item.mapToItem(root, x, y)
        dragCard.x = p.x - dragCard.width / 2
        dragCard.y = p.y - dragCard.height / 2
        const g = item.mapToItem(gridArea, x, y)
        const cell = gridArea.childAt(g.x, g.y)
        if (cell && cell.isCell
                && editor.accepts(dragging.fromPicker, dragging.fromRow, dragging.fromColumn, cell.row, cell.column))
            editor.setHovered(cell.row, cell.column)
        else
            editor.setHovered(-1, -1)
    }
    function endDrag() {
        const payload = dragging
        const row = editor.hoveredRow
        const column = editor.hoveredColumn
        dragging = null
        editor.setHovered(-1, -1)
        if (!payload || row < 0)
            return
        if (payload.fromPicker)
            editor.dropFromPicker(payload.productId, row, column)
        else
            editor.dropFromCell(payload.fromRow, payload.fromColumn, row, column)
    }

    Rectangle {
        anchors.fill: parent
        visible: !editor.available
        radius: 12
        color: Theme.card
        Label {
            objectName: "pos-grid-unavailable"
            anchors.centerIn: parent
            width: parent.width - 32
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            text: "Raster-editor is alleen beschikbaar wanneer de POS-database actief is."
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurface
        }
    }

    Flickable {
        id: frame
        objectName: "pos-grid-frame"
        anchors.fill: parent
        visible: editor.available
        contentWidth: width
        contentHeight: body.implicitHeight + 2 * root.inner
        clip: true
        interactive: root.dragging === null
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        ColumnLayout {
            id: body
            x: root.inner
            y: root.inner
            width: frame.width - 2 * root.inner
            spacing: root.inner

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    text: "POS-raster"
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeSubtitle
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                }
                ArticleButton {
                    objectName: editor.headerClears ? "pos-grid-clear-button" : "pos-grid-create-button"
                    text: editor.saving && !editor.headerClears ? "\u25CC  " + editor.headerLabel
                          : (editor.headerClears ? "\u2573  " : "\u25A6  ") + editor.headerLabel
                    outlined: editor.headerClears
                    fill: editor.headerClears ? Theme.danger : Theme.primary
                    enabled: editor.headerEnabled
                    onClicked: editor.headerAction()
                }
                ArticleButton {
                    id: profileButton
                    objectName: "pos-grid-profile-button"
                    text: "\u25AD  " + editor.profile
                    outlined: true
                    ToolTip.visible: hovered
                    ToolTip.text: "Schermformaat"
                    onClicked: profileMenu.open()
                    Menu {
                        id: profileMenu
                        objectName: "pos-grid-profile-menu"
                        y: profileButton.height
                        Repeater {
                            model: editor.profiles
                            MenuItem {
                                objectName: "pos-grid-profile-" + modelData.value
                                text: (modelData.current ? "\u2713  " : "     ") + modelData.label
                                font.family: Theme.fontFamily
                                onTriggered: editor.chooseProfile(modelData.value)
                            }
                        }
                    }
                }
            }

            Label {
                objectName: "pos-grid-notice"
                Layout.fillWidth: true
                visible: editor.notice !== ""
                text: editor.notice
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onWarningContainer
                padding: 10
                background: Rectangle {
                    radius: 8
                    color: Theme.warningContainer
                }
            }

            BusyIndicator {
                objectName: "pos-grid-loading"
                Layout.alignment: Qt.AlignHCenter
                visible: editor.loading
                running: editor.loading
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(520, gridArea.height)
                visible: !editor.loading
                spacing: root.inner

                // The article picker.
                Rectangle {
                    objectName: "pos-grid-picker"
                    Layout.preferredWidth: 240
                    Layout.fillHeight: true
                    radius: 10
                    color: Theme.surfaceContainerLow
                    border.color: Theme.outlineVariant

                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 6
                        TextField {
                            objectName: "pos-grid-picker-search"
                            Layout.fillWidth: true
                            placeholderText: "\u2315  Zoeken..."
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            onTextEdited: editor.setSearch(text)
                        }
                        ArticleChoice {
                            objectName: "pos-grid-picker-group"
                            Layout.fillWidth: true
                            choices: editor.groupChoices
                            currentIndex: Math.max(0, editor.groupChoices.findIndex(c => c.value === editor.groupFilter))
                            onPicked: value => editor.setGroupFilter(value)
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            Repeater {
                                model: [{label: "Artikelen", on: false}, {label: "Condimenten", on: true}]
                                ArticleButton {
                                    objectName: "pos-grid-picker-mode-" + (modelData.on ? "condimenten" : "artikelen")
                                    Layout.fillWidth: true
                                    readonly property bool selected: editor.modifierMode === modelData.on
                                    text: modelData.label
                                    outlined: !selected
                                    font.weight: selected ? Font.Bold : Font.Normal
                                    onClicked: editor.setModifierMode(modelData.on)
                                }
                            }
                        }
                        BusyIndicator {
                            Layout.alignment: Qt.AlignHCenter
                            visible: editor.pickerLoading
                            running: editor.pickerLoading
                        }
                        Label {
                            objectName: "pos-grid-picker-empty"
                            Layout.fillWidth: true
                            visible: !editor.pickerLoading && editor.pickerItems.length === 0
                            text: "Geen resultaten."
                            horizontalAlignment: Text.AlignHCenter
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            color: Theme.mutedText
                        }
                        ListView {
                            id: pickerList
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            visible: !editor.pickerLoading
                            clip: true
                            spacing: 4
                            interactive: root.dragging === null
                            model: editor.pickerItems
                            ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                            delegate: Rectangle {
                                id: pickerItem
                                objectName: "pos-grid-picker-item-" + modelData.id
                                width: ListView.view.width
                                height: 40
                                radius: 6
                                color: Theme.card
                                border.color: Theme.outlineVariant
                                opacity: root.dragging && root.dragging.fromPicker
                                         && root.dragging.productId === modelData.id ? 0.4 : 1
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.leftMargin: 8
                                    anchors.rightMargin: 8
                                    spacing: 6
                                    Rectangle {
                                        visible: modelData.accent !== ""
                                        width: 10
                                        height: 10
                                        radius: 5
                                        color: modelData.accent !== "" ? modelData.accent : "transparent"
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: modelData.name
                                        elide: Text.ElideRight
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontSizeBody
                                        color: Theme.onSurface
                                    }
                                    Label {
                                        text: "\u2630"
                                        color: Theme.mutedText
                                    }
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    enabled: !editor.saving
                                    preventStealing: true
                                    property point start
                                    onPressed: mouse => start = Qt.point(mouse.x, mouse.y)
                                    onPositionChanged: mouse => {
                                        if (root.dragging) {
                                            root.dragMove(pickerItem, mouse.x, mouse.y)
                                        } else if (Math.abs(mouse.x - start.x) + Math.abs(mouse.y - start.y) > 8) {
                                            dragCard.text = modelData.name
                                            root.beginDrag({fromPicker: true, productId: modelData.id,
                                                            fromRow: -1, fromColumn: -1}, pickerItem, mouse.x, mouse.y)
                                        }
                                    }
                                    onReleased: if (root.dragging) root.endDrag()
                                    onCanceled: if (root.dragging) root.endDrag()
                                }
                            }
                        }
                    }
                }

                // The grid, or the hint before a grid exists.
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Label {
                        objectName: "pos-grid-no-layout"
                        anchors.centerIn: parent
                        width: parent.width - 24
                        visible: !editor.hasLayout
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        text: "Maak eerst een raster aan met de knop rechtsboven."
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        color: Theme.mutedText
                    }
                    Grid {
                        id: gridArea
                        objectName: "pos-grid"
                        visible: editor.hasLayout
                        width: parent.width
                        columns: Math.max(1, editor.columns)
                        spacing: 6
                        readonly property real cellWidth: (width - (columns - 1) * spacing) / columns
                        Repeater {
                            model: editor.hasLayout ? editor.cells : []
                            Rectangle {
                                id: cellItem
                                readonly property bool isCell: true
                                readonly property int row: modelData.row
                                readonly property int column: modelData.column
                                readonly property bool hovered: editor.hoveredRow === row && editor.hoveredColumn === column
                                objectName: "pos-grid-cell-" + row + "-" + column
                                width: gridArea.cellWidth
                                height: gridArea.cellWidth / 1.15
                                radius: 8
                                opacity: root.dragging && !root.dragging.fromPicker && root.dragging.fromRow === row
                                         && root.dragging.fromColumn === column ? 0.3 : 1
                                color: cellItem.hovered ? Theme.primaryContainer
                                       : modelData.background !== "" ? modelData.background
                                       : modelData.empty ? Theme.surfaceContainerLowest : Theme.surfaceContainerHigh
                                border.width: cellItem.hovered ? 2 : (modelData.empty ? 1 : 1.2)
                                border.color: cellItem.hovered || !modelData.empty ? Theme.primary : Theme.outlineVariant
                                Label {
                                    anchors.centerIn: parent
                                    visible: modelData.empty
                                    text: "+"
                                    font.pixelSize: Theme.fontSizeTitle
                                    color: Theme.mutedText
                                }
                                ColumnLayout {
                                    anchors.fill: parent
                                    anchors.margins: 6
                                    visible: !modelData.empty
                                    spacing: 2
                                    Label {
                                        objectName: "pos-grid-cell-label-" + cellItem.row + "-" + cellItem.column
                                        Layout.fillWidth: true
                                        Layout.fillHeight: true
                                        text: modelData.label
                                        wrapMode: Text.Wrap
                                        maximumLineCount: 3
                                        elide: Text.ElideRight
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontSizeCaption
                                        font.weight: Font.DemiBold
                                        color: Theme.onSurface
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        visible: modelData.modifier
                                        text: "Modifier"
                                        horizontalAlignment: Text.AlignHCenter
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontSizeDetail
                                        color: Theme.mutedText
                                    }
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    enabled: !editor.saving
                                    preventStealing: true
                                    pressAndHoldInterval: 300
                                    property bool held: false
                                    property bool moved: false
                                    property point start
                                    onPressed: mouse => {
                                        held = false
                                        moved = false
                                        start = Qt.point(mouse.x, mouse.y)
                                    }
                                    onPressAndHold: held = !modelData.empty
                                    onPositionChanged: mouse => {
                                        if (moved) {
                                            root.dragMove(cellItem, mouse.x, mouse.y)
                                        } else if (held && modelData.draggable
                                                   && Math.abs(mouse.x - start.x) + Math.abs(mouse.y - start.y) > 8) {
                                            moved = true
                                            dragCard.text = modelData.label
                                            root.beginDrag({fromPicker: false, productId: modelData.productId,
                                                            fromRow: cellItem.row, fromColumn: cellItem.column},
                                                           cellItem, mouse.x, mouse.y)
                                        }
                                    }
                                    onReleased: {
                                        if (moved)
                                            root.endDrag()
                                        else if (held)
                                            editor.longPressCell(cellItem.row, cellItem.column)
                                    }
                                    onCanceled: if (moved) root.endDrag()
                                    onClicked: if (!held && !moved) editor.tapCell(cellItem.row, cellItem.column)
                                }
                            }
                        }
                    }
                }
            }

            Label {
                Layout.fillWidth: true
                text: "Sleep artikelen naar een cel \u00B7 Versleep cellen om te wisselen \u00B7 Lang indrukken om te legen"
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.mutedText
            }
        }
    }

    // The card that follows the pointer during a drag.
    Rectangle {
        id: dragCard
        objectName: "pos-grid-drag-card"
        property string text: ""
        visible: root.dragging !== null
        width: 80
        height: 60
        radius: 8
        color: Theme.primaryContainer
        border.color: Theme.primary
        border.width: 1.5
        z: 10
        Label {
            anchors.fill: parent
            anchors.margins: 4
            text: dragCard.text
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 3
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.onPrimaryContainer
        }
    }
}
