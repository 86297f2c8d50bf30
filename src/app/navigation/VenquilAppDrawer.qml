import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Sales

// The side drawer of the sales page: the brand row with the receipt and theme switches, the device badge,
// the menu in three sections, the support details with the maintenance tools and "Afsluiten". Shown while
// `page.drawerOpen`; a tap beside it closes it (and locks the tools again).
Item {
    id: root
    objectName: "pos-app-drawer"
    required property PosShellPageState page

    // 0 closed … 1 open; only the opening and closing move the sheet (not a change of its width).
    property real openness: root.page.drawerOpen ? 1 : 0
    Behavior on openness {
        NumberAnimation {
            duration: 180
            easing.type: Easing.OutCubic
        }
    }

    visible: openness > 0

    VenquilAppDrawerModel {
        id: nav
        page: root.page
    }
    DrawerSupportAdminCodeSheetModel {
        id: codeSheet
        page: root.page
    }

    Rectangle {
        objectName: "pos-app-drawer-scrim"
        anchors.fill: parent
        color: "black"
        opacity: 0.32 * root.openness
        MouseArea {
            anchors.fill: parent
            enabled: root.page.drawerOpen
            onClicked: root.page._maybeCloseDrawer()
        }
    }

    component SectionLabel: Label {
        leftPadding: 20
        topPadding: 10
        bottomPadding: 4
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeCaption - 1
        font.weight: Font.Bold
        font.letterSpacing: 1.4
        color: Theme.mutedText
    }
    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Theme.divider
    }
    component DrawerTile: ItemDelegate {
        id: tile
        required property var modelData
        objectName: modelData.objectName
        width: parent ? parent.width : 0
        height: 44
        leftPadding: 20
        enabled: modelData.enabled
        focusPolicy: Qt.NoFocus
        onClicked: root.page._handleDrawerNavigation(modelData.target)
        background: Rectangle {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            radius: 10
            color: tile.modelData.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12)
                                           : (tile.down ? Theme.surfaceContainerHighest : "transparent")
        }
        contentItem: Row {
            spacing: 16
            opacity: tile.enabled ? 1 : 0.4
            Label {
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                horizontalAlignment: Text.AlignHCenter
                text: tile.modelData.icon
                font.family: Theme.fontFamily
                font.pixelSize: 20
                color: Theme.onSurface
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: tile.modelData.label
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                font.weight: tile.modelData.selected ? Font.Bold : Font.Normal
                color: Theme.onSurface
            }
        }
    }
    component DetailLine: Label {
        width: parent ? parent.width : 0
        visible: text !== ""
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeCaption
        color: Theme.onSurface
    }

    Rectangle {
        id: sheet
        objectName: "pos-app-drawer-sheet"
        width: Math.min(340, root.width * 0.85)
        height: parent.height
        x: -width * (1 - root.openness)
        color: Theme.surfaceContainerHigh
        // Taps on the sheet stay on it.
        MouseArea {
            anchors.fill: parent
        }

        Flickable {
            id: scroll
            objectName: "drawer-main-scroll"
            ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            anchors.fill: parent
            contentHeight: column.implicitHeight + 24
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                width: scroll.width

                // Brand row: logo, product name, the receipt and theme switches.
                Item {
                    width: parent.width
                    height: 56
                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: 20
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: nav.texts.brandGlyph
                            font.pixelSize: 22
                            color: Theme.primary
                        }
                        LogoText {
                            anchors.verticalCenter: parent.verticalCenter
                            fontSize: 16
                        }
                    }
                    Row {
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        ToolButton {
                            objectName: "drawer-receipt-toggle"
                            opacity: nav.autoReceiptPrint ? 1 : 0.4
                            ToolTip.visible: hovered
                            ToolTip.text: nav.receiptToggleTooltip
                            onClicked: nav.toggleReceipt()
                            contentItem: Label {
                                text: nav.texts.receiptGlyph
                                font.pixelSize: 20
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                color: nav.autoReceiptPrint ? Theme.primary : Theme.mutedText
                            }
                        }
                        ToolButton {
                            objectName: "drawer-theme-toggle"
                            ToolTip.visible: hovered
                            ToolTip.text: nav.themeToggleTooltip
                            onClicked: nav.toggleTheme()
                            contentItem: Label {
                                text: nav.themeGlyph
                                font.pixelSize: 20
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                color: Theme.onSurface
                            }
                        }
                    }
                }

                // The register's badge ("#3 Bar"); no space without number and label.
                Item {
                    objectName: "drawer-device-badge"
                    visible: nav.badgeText !== ""
                    width: parent.width
                    height: visible ? 32 : 0
                    Rectangle {
                        x: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(badgeRow.implicitWidth + 20, parent.width - 32)
                        height: 26
                        radius: 13
                        color: Theme.secondaryContainer
                        Row {
                            id: badgeRow
                            anchors.centerIn: parent
                            spacing: 6
                            Label {
                                text: nav.texts.badgeGlyph
                                font.pixelSize: Theme.fontSizeCaption
                                color: Theme.onSecondaryContainer
                            }
                            Label {
                                objectName: "drawer-device-badge-text"
                                width: Math.min(implicitWidth, sheet.width - 80)
                                text: nav.badgeText
                                elide: Text.ElideRight
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeCaption
                                font.weight: Font.DemiBold
                                color: Theme.onSecondaryContainer
                            }
                        }
                    }
                }

                SectionLabel {
                    text: nav.texts.sectionGeneral
                }
                Repeater {
                    model: nav.generalEntries
                    delegate: DrawerTile {}
                }
                Divider {}
                SectionLabel {
                    text: nav.texts.sectionManagement
                    visible: nav.managementEntries.length > 0
                }
                Repeater {
                    model: nav.managementEntries
                    delegate: DrawerTile {}
                }
                Divider {}
                SectionLabel {
                    text: nav.texts.sectionSystem
                }
                Repeater {
                    model: nav.systemEntries
                    delegate: DrawerTile {}
                }
                Divider {}

                // Support details, collapsed at first.
                Column {
                    objectName: "drawer-support-details"
                    width: parent.width

                    ItemDelegate {
                        objectName: "drawer-support-details-toggle"
                        width: parent.width
                        height: 44
                        leftPadding: 20
                        focusPolicy: Qt.NoFocus
                        onClicked: nav.supportExpanded = !nav.supportExpanded
                        contentItem: RowLayout {
                            spacing: 16
                            Label {
                                Layout.preferredWidth: 24
                                horizontalAlignment: Text.AlignHCenter
                                text: nav.texts.supportGlyph
                                font.pixelSize: 20
                                color: Theme.onSurface
                            }
                            Label {
                                Layout.fillWidth: true
                                text: nav.texts.supportTitle
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeBody
                                color: Theme.onSurface
                            }
                            Label {
                                text: nav.supportChevron
                                font.pixelSize: 16
                                color: Theme.mutedText
                            }
                        }
                    }

                    Column {
                        objectName: "drawer-support-details-body"
                        visible: nav.supportExpanded
                        x: 20
                        width: parent.width - 40
                        spacing: 4
                        bottomPadding: 8

                        DetailLine {
                            objectName: "drawer-support-user"
                            text: nav.displayName
                            font.weight: Font.Bold
                        }
                        DetailLine {
                            objectName: "drawer-support-role"
                            text: nav.roleLine
                        }
                        DetailLine {
                            objectName: "drawer-support-organisation"
                            text: nav.organisationLine
                        }
                        DetailLine {
                            objectName: "drawer-support-location"
                            text: nav.locationLine
                        }
                        Row {
                            width: parent.width
                            spacing: 6
                            visible: nav.portalSyncLine !== ""
                            readonly property color tone: nav.syncBadgeAlert ? Theme.warning
                                                                             : (nav.syncBadgeOk ? Theme.success
                                                                                                : Theme.mutedText)
                            Label {
                                text: nav.syncBadgeGlyph
                                font.pixelSize: Theme.fontSizeCaption
                                color: parent.tone
                            }
                            Label {
                                objectName: "drawer-support-portal-sync"
                                width: parent.width - 20
                                text: nav.portalSyncLine
                                wrapMode: Text.Wrap
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeCaption
                                color: parent.tone
                            }
                        }
                        DetailLine {
                            objectName: "drawer-support-lan"
                            text: nav.lanLine
                        }
                        DetailLine {
                            objectName: "drawer-sync-line"
                            text: nav.syncLine
                            color: Theme.mutedText
                        }
                        DetailLine {
                            objectName: "drawer-support-device-name"
                            text: nav.deviceNameLine
                            font.weight: Font.Bold
                        }
                        TextEdit {
                            objectName: "drawer-support-id"
                            width: parent.width
                            text: nav.supportIdLine
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeCaption
                            color: Theme.onSurface
                        }
                        TextEdit {
                            objectName: "drawer-support-code"
                            visible: text !== ""
                            width: parent.width
                            text: nav.codeLine
                            readOnly: true
                            selectByMouse: true
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeCaption
                            color: Theme.onSurface
                        }

                        DrawerSupportAdminToolsSection {
                            width: parent.width
                            drawer: nav
                            codeSheet: codeSheet
                            page: root.page
                        }
                    }
                }

                SectionLabel {
                    text: nav.texts.sectionOther
                }
                ItemDelegate {
                    objectName: "menu-item-afsluiten"
                    width: parent.width
                    height: 44
                    leftPadding: 20
                    focusPolicy: Qt.NoFocus
                    onClicked: {
                        root.page._maybeCloseDrawer()
                        root.page._handleExit()
                    }
                    contentItem: Row {
                        spacing: 16
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 24
                            horizontalAlignment: Text.AlignHCenter
                            text: nav.texts.exitGlyph
                            font.pixelSize: 20
                            color: Theme.danger
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: nav.texts.exitLabel
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            font.weight: Font.DemiBold
                            color: Theme.danger
                        }
                    }
                }
                Label {
                    objectName: "drawer-reports-note"
                    visible: nav.reportsNoteShown
                    width: parent.width
                    leftPadding: 20
                    rightPadding: 20
                    topPadding: 8
                    wrapMode: Text.Wrap
                    text: nav.reportsNote
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.mutedText
                }
            }
        }
    }

    DrawerSupportAdminCodeSheet {
        anchors.fill: parent
        sheet: codeSheet
    }
}
