import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The side drawer of the sales page: who is signed in, the sync state, the pages they may open and
// "Afsluiten". Shown while `page.drawerOpen`; a tap beside it closes it.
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

    PosNavigationModel {
        id: nav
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

    Rectangle {
        id: sheet
        objectName: "pos-app-drawer-sheet"
        width: Math.min(320, root.width * 0.85)
        height: parent.height
        x: -width * (1 - root.openness)
        color: Theme.surface
        // Taps on the sheet stay on it.
        MouseArea {
            anchors.fill: parent
        }

        Column {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            padding: 20
            spacing: 4

            Label {
                objectName: "drawer-display-name"
                width: header.width - 40
                text: nav.displayName
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Label {
                objectName: "drawer-role"
                visible: text !== ""
                width: header.width - 40
                text: nav.roleLabel
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.mutedText
            }
            // The cloud synchronisation of sales.
            Row {
                objectName: "drawer-sync-line"
                visible: nav.syncLine !== ""
                topPadding: 8
                spacing: 6
                readonly property color tone: nav.syncBadgeAlert ? Theme.warning
                                                                 : (nav.syncBadgeOk ? Theme.success : Theme.mutedText)
                Label {
                    text: nav.syncBadgeGlyph
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption
                    color: parent.tone
                }
                Label {
                    width: header.width - 70
                    text: nav.syncLine
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption
                    color: parent.tone
                }
            }
        }

        Rectangle {
            id: headerDivider
            anchors.top: header.bottom
            width: parent.width
            height: 1
            color: Theme.divider
        }

        ListView {
            anchors.top: headerDivider.bottom
            anchors.bottom: footerDivider.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.topMargin: 6
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: nav.drawerEntries
            delegate: ItemDelegate {
                id: item
                required property var modelData
                objectName: modelData.objectName
                width: ListView.view.width
                height: 48
                leftPadding: 20
                focusPolicy: Qt.NoFocus
                onClicked: root.page._handleDrawerNavigation(modelData.target)
                background: Rectangle {
                    color: item.modelData.selected ? Theme.secondaryContainer
                                                   : (item.down ? Theme.surfaceContainerHigh : "transparent")
                }
                contentItem: Row {
                    spacing: 16
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 24
                        horizontalAlignment: Text.AlignHCenter
                        text: item.modelData.icon
                        font.family: Theme.fontFamily
                        font.pixelSize: 20
                        color: Theme.onSurface
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: item.modelData.label
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        font.weight: item.modelData.selected ? Font.DemiBold : Font.Normal
                        color: Theme.onSurface
                    }
                }
            }
        }

        Rectangle {
            id: footerDivider
            anchors.bottom: exitItem.top
            width: parent.width
            height: 1
            color: Theme.divider
        }

        ItemDelegate {
            id: exitItem
            objectName: "drawer-exit"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 56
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
                    text: "\u238B"
                    font.family: Theme.fontFamily
                    font.pixelSize: 20
                    color: Theme.danger
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Afsluiten"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.DemiBold
                    color: Theme.danger
                }
            }
        }
    }
}
