import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// The tables sheet's content: header, hint, section chips, the tiles or the floor plan, and the actions row.
ColumnLayout {
    id: root
    objectName: "tables-sheet"
    required property PosShellPageState page
    required property PosTablesSheetModel m
    property real screenWidth: 0
    property real screenHeight: 0

    spacing: 8

    // Header.
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        spacing: 8
        Label {
            text: root.m.texts.titel
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.Bold
        }
        AbstractButton {
            id: numberButton
            objectName: "tables-number-button"
            implicitHeight: 32
            implicitWidth: numberRow.implicitWidth + 20
            focusPolicy: Qt.NoFocus
            onClicked: root.m.openByNumber(numberButton)
            background: Rectangle {
                radius: 8
                color: numberButton.pressed ? Theme.surfaceContainerHigh : "transparent"
                border.color: Theme.outline
            }
            contentItem: Row {
                id: numberRow
                spacing: 6
                leftPadding: 10
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.m.numberGlyph
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.m.texts.nummer
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
            }
        }
        AbstractButton {
            id: toggle
            objectName: "tables-view-mode-toggle"
            implicitWidth: 40
            implicitHeight: 40
            focusPolicy: Qt.NoFocus
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.text: root.m.toggleTooltip
            onClicked: root.m.toggleViewMode()
            background: Rectangle {
                radius: 20
                color: toggle.pressed ? Theme.surfaceContainerHigh : "transparent"
            }
            contentItem: Label {
                text: root.m.toggleGlyph
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 20
            }
        }
        Item {
            Layout.fillWidth: true
        }
        AbstractButton {
            id: cancelTransfer
            objectName: "tables-transfer-cancel"
            visible: root.m.transferMode
            implicitHeight: 36
            implicitWidth: cancelLabel.implicitWidth + 24
            focusPolicy: Qt.NoFocus
            onClicked: root.m.cancelTransfer()
            background: Rectangle {
                radius: 8
                color: cancelTransfer.pressed ? Theme.surfaceContainerHigh : "transparent"
            }
            contentItem: Label {
                id: cancelLabel
                text: root.m.texts.annuleren
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: Theme.primary
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
    }

    Label {
        objectName: "tables-sheet-hint"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        text: root.m.hint
        wrapMode: Text.WordWrap
        color: Theme.mutedText
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }

    // Section chips.
    ListView {
        objectName: "tables-section-tabs"
        visible: root.m.sections.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.preferredHeight: 40
        orientation: ListView.Horizontal
        spacing: 6
        clip: true
        model: root.m.sections
        delegate: AbstractButton {
            id: chip
            required property var modelData
            objectName: modelData.key
            height: 40
            implicitWidth: chipLabel.implicitWidth + 28
            focusPolicy: Qt.NoFocus
            onClicked: root.m.selectSection(modelData.id)
            background: Rectangle {
                radius: 8
                color: chip.modelData.selected ? Theme.secondaryContainer : "transparent"
                border.color: chip.modelData.selected ? Theme.secondaryContainer : Theme.outline
            }
            contentItem: Label {
                id: chipLabel
                text: chip.modelData.name
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: chip.modelData.selected ? Theme.onSecondaryContainer : Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: chip.modelData.selected ? Font.Bold : Font.Normal
            }
        }
    }

    // The tables.
    Item {
        id: area
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        readonly property real maxHeight: root.m.areaMaxHeight(root.screenWidth, root.screenHeight)
        readonly property real wantedHeight: root.m.emptyText !== "" ? emptyLabel.implicitHeight + 24
                                             : root.m.plattegrond ? floorPlan.wantedHeight
                                             : tiles.implicitHeight
        Layout.preferredHeight: Math.min(wantedHeight, maxHeight)

        Label {
            id: emptyLabel
            objectName: "tables-empty"
            visible: root.m.emptyText !== ""
            anchors.centerIn: parent
            text: root.m.emptyText
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }

        Flickable {
            id: tileScroll
            visible: root.m.emptyText === "" && !root.m.plattegrond
            anchors.fill: parent
            contentWidth: width
            contentHeight: tiles.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // Tables below the edge (a narrow screen, many tables) are shown to be there.
            ScrollBar.vertical: ScrollBar {
                id: tileBar
                objectName: "tables-tile-scrollbar"
                policy: tileScroll.contentHeight > tileScroll.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
            Flow {
                id: tiles
                objectName: "tables-tile-grid"
                width: tileScroll.width - tileBar.width - 4
                spacing: 6
                Repeater {
                    model: root.m.plattegrond ? [] : root.m.tiles
                    delegate: PosTafelTegel {
                        required property var modelData
                        page: root.page
                        tafel: modelData
                        width: root.m.tileWidth(tiles.width, root.screenWidth)
                        height: root.m.tileHeight(root.screenWidth)
                        onTapped: root.m.tapTable(modelData.id)
                    }
                }
            }
        }

        PosFloorPlanView {
            id: floorPlan
            visible: root.m.emptyText === "" && root.m.plattegrond
            anchors.fill: parent
            page: root.page
            tafels: root.m.plattegrond ? root.m.floorPlanTables : []
            vlakBreedte: root.m.floorPlanWidth
            vlakHoogte: root.m.floorPlanHeight
            onTapped: tableId => root.m.tapTable(tableId)
        }
        Binding {
            target: root.m
            property: "floorPlanAvailableWidth"
            value: area.width
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Theme.divider
    }

    // Actions of the active table.
    RowLayout {
        id: actionsRow
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.bottomMargin: 16
        spacing: 8
        readonly property bool stacked: root.m.actionsStacked(width)
        Repeater {
            model: root.m.actions
            delegate: AbstractButton {
                id: action
                required property var modelData
                objectName: modelData.key
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: actionsRow.stacked ? 52 : 44
                enabled: root.m.actionsEnabled
                focusPolicy: Qt.NoFocus
                hoverEnabled: true
                ToolTip.visible: actionsRow.stacked && hovered
                ToolTip.text: modelData.label
                onClicked: {
                    if (modelData.key === "tables-action-naam")
                        root.m.name()
                    else if (modelData.key === "tables-action-verhuizen")
                        root.m.enterTransfer()
                    else if (modelData.key === "tables-action-rekening")
                        root.m.printBill()
                    else
                        root.m.split()
                }
                readonly property color inkColor: action.modelData.filled
                                                  ? (action.enabled ? Theme.onPrimary : Theme.mutedText)
                                                  : (action.enabled ? Theme.primary : Theme.mutedText)
                background: Rectangle {
                    radius: 8
                    color: action.modelData.filled
                           ? (action.enabled ? Theme.primary : Theme.surfaceContainerHigh)
                           : (action.pressed ? Theme.surfaceContainerHigh : "transparent")
                    border.width: action.modelData.filled ? 0 : 1
                    border.color: action.enabled ? Theme.outline : Theme.outlineVariant
                }
                contentItem: Item {
                    Column {
                        visible: actionsRow.stacked
                        anchors.centerIn: parent
                        width: parent.width - 8
                        spacing: 2
                        Label {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: action.modelData.glyph
                            color: action.inkColor
                            font.family: Theme.fontFamily
                            font.pixelSize: 18
                        }
                        Label {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: action.modelData.label
                            color: action.inkColor
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 7
                            font.family: Theme.fontFamily
                            font.pixelSize: 11
                        }
                    }
                    Row {
                        visible: !actionsRow.stacked
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 8)
                        spacing: 6
                        Label {
                            id: inlineGlyph
                            anchors.verticalCenter: parent.verticalCenter
                            text: action.modelData.glyph
                            color: action.inkColor
                            font.family: Theme.fontFamily
                            font.pixelSize: 16
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, action.width - inlineGlyph.width - 22)
                            text: action.modelData.label
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: action.inkColor
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }
    }
}
