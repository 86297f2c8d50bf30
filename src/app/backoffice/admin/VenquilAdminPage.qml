import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Backoffice

// The frame of a back-office page. From 700 wide: a rail of 220 (title, divider, scrolling tabs) beside the
// content (toolbar, a gap of 10, body). Below: one column of title, tabs, toolbar and body. Tabs, toolbar
// and body are components the page passes; a page without tabs or toolbar leaves them null.
Rectangle {
    id: root
    property string title: ""
    // The title's objectName; "admin-page-title" when the page gives none.
    property string titleKey: ""
    property Component tabs: null
    property Component toolbar: null
    property Component body: null

    readonly property bool wide: VenquilAdmin.isWide(width)

    color: Theme.surface

    Loader {
        anchors.fill: parent
        sourceComponent: root.wide ? wideLayout : narrowLayout
    }

    Component {
        id: wideLayout
        Item {
            objectName: "admin-page-wide"
            Rectangle {
                id: rail
                width: 220
                height: parent.height
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.04)
                Rectangle {
                    anchors.right: parent.right
                    width: 1
                    height: parent.height
                    color: Theme.outlineVariant
                }
                Label {
                    id: railTitle
                    objectName: root.titleKey !== "" ? root.titleKey : "admin-page-title"
                    x: 16
                    y: 16
                    width: rail.width - 32
                    text: root.title
                    // Breaks between words only; a word longer than the rail is set smaller, never split.
                    wrapMode: Text.WordWrap
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: Theme.fontSizeBody
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeTitle
                    font.weight: Font.Bold
                    color: Theme.onSurface
                }
                Rectangle {
                    id: railDivider
                    anchors.top: railTitle.bottom
                    anchors.topMargin: 12
                    width: rail.width - 1
                    height: 1
                    color: Theme.divider
                }
                Flickable {
                    anchors.top: railDivider.bottom
                    anchors.bottom: parent.bottom
                    width: rail.width - 1
                    clip: true
                    contentWidth: width
                    contentHeight: railTabs.height + 16
                    boundsBehavior: Flickable.StopAtBounds
                    Loader {
                        id: railTabs
                        y: 8
                        x: 8
                        width: parent.width - 16
                        sourceComponent: root.tabs
                    }
                }
            }
            ColumnLayout {
                x: rail.width + 16
                y: 12
                width: parent.width - rail.width - 32
                height: parent.height - 12 - 16
                spacing: 0
                Loader {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 10
                    visible: root.toolbar !== null
                    active: root.toolbar !== null
                    sourceComponent: root.toolbar
                }
                Loader {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    sourceComponent: root.body
                }
            }
        }
    }

    Component {
        id: narrowLayout
        ColumnLayout {
            objectName: "admin-page-narrow"
            spacing: 0
            Label {
                objectName: root.titleKey !== "" ? root.titleKey : "admin-page-title"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                text: root.title
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeHeadline
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Loader {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                visible: root.tabs !== null
                active: root.tabs !== null
                sourceComponent: root.tabs
            }
            Loader {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 10
                visible: root.toolbar !== null
                active: root.toolbar !== null
                sourceComponent: root.toolbar
            }
            Loader {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 10
                Layout.bottomMargin: 16
                sourceComponent: root.body
            }
        }
    }
}
