import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Sales

// The shortcut rail beside a back-office page: one icon per page the user may open, then "Volledig menu".
// Takes no room on the till, on a body below 760 wide and without targets.
Item {
    id: root
    objectName: "pos-backoffice-rail"
    required property PosShellPageState page
    // The width of the body the rail stands in.
    property real bodyWidth: parent ? parent.width : 0

    visible: nav.railShown
    implicitWidth: nav.railShown ? nav.railWidth + 1 : 0
    width: implicitWidth

    PosNavigationModel {
        id: nav
        page: root.page
        bodyWidth: root.bodyWidth
    }

    Rectangle {
        id: rail
        objectName: "backoffice-shortcut-navigation-rail"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: nav.railWidth
        color: Qt.rgba(Theme.surfaceContainerHighest.r, Theme.surfaceContainerHighest.g,
                       Theme.surfaceContainerHighest.b, 0.35)

        // On a low body the entries scroll.
        Flickable {
            id: railScroll
            anchors.fill: parent
            contentWidth: width
            contentHeight: railColumn.height + 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        Column {
            id: railColumn
            y: 8
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4

            Repeater {
                model: nav.railEntries
                delegate: ToolButton {
                    id: entry
                    required property var modelData
                    required property int index
                    readonly property bool selected: index === nav.railSelectedIndex
                    objectName: modelData.objectName
                    width: 56
                    height: 48
                    focusPolicy: Qt.NoFocus
                    Accessible.name: modelData.label
                    onClicked: root.page._onRailEntryChosen(index)

                    background: Rectangle {
                        radius: 16
                        color: entry.selected ? Theme.secondaryContainer
                                              : (entry.down ? Theme.surfaceContainerHigh : "transparent")
                    }
                    contentItem: Label {
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: entry.modelData.icon
                        font.family: Theme.fontFamily
                        font.pixelSize: 22
                        color: entry.selected ? Theme.onSecondaryContainer : Theme.onSurface
                    }
                }
            }

            ToolButton {
                id: fullMenu
                objectName: "backoffice-rail-full-menu"
                width: 56
                height: 48
                focusPolicy: Qt.NoFocus
                ToolTip.visible: hovered
                ToolTip.text: "Volledig menu"
                onClicked: root.page._openFullMenu()
                contentItem: Label {
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: "\u2630"
                    font.family: Theme.fontFamily
                    font.pixelSize: 22
                    color: Theme.onSurface
                }
                background: Rectangle {
                    radius: 16
                    color: fullMenu.down ? Theme.surfaceContainerHigh : "transparent"
                }
            }
        }
        }
    }

    Rectangle {
        anchors.left: rail.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Theme.divider
    }
}
