import QtQuick
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Kds

// One section of a ticket card (a course or a group): its head and its line tiles. A done section shows
// only its head with the count until the head is tapped.
Item {
    id: sectionRoot
    required property var section
    // The card (KdsOrderCard) that owns the section.
    required property Item card
    readonly property bool collapsed: card.sectionState.version >= 0
                                      && card.sectionState.isCollapsed(section.key, section.collapsible)

    objectName: "kds-sectie-" + section.keyPart
    implicitHeight: body.implicitHeight + (section.hasColor ? 8 : 0)

    Rectangle {
        objectName: "kds-sectie-kleur"
        visible: sectionRoot.section.hasColor
        anchors.fill: parent
        radius: 8
        color: sectionRoot.card.colourOf(sectionRoot.section.background)
        clip: true
        Behavior on color {
            ColorAnimation {
                duration: 200
            }
        }
        Rectangle {
            // The stripe of the full section colour along the left edge.
            width: 5
            height: parent.height
            color: sectionRoot.card.colourOf(sectionRoot.section.color)
        }
    }

    Column {
        id: body
        x: sectionRoot.section.hasColor ? 9 : 0
        y: sectionRoot.section.hasColor ? 4 : 0
        width: parent.width - (sectionRoot.section.hasColor ? 13 : 0)
        spacing: 2

        Item {
            objectName: "kds-sectie-kop"
            width: parent.width
            height: headRow.implicitHeight + 8
            RowLayout {
                id: headRow
                width: parent.width
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Rectangle {
                    visible: sectionRoot.section.hasColor
                    implicitWidth: 10
                    implicitHeight: 10
                    radius: 5
                    color: sectionRoot.card.colourOf(sectionRoot.section.color)
                }
                Text {
                    objectName: "kds-sectie-titel"
                    Layout.fillWidth: true
                    text: sectionRoot.collapsed ? sectionRoot.section.collapsedTitle : sectionRoot.section.title
                    elide: Text.ElideRight
                    color: sectionRoot.card.colourOf(sectionRoot.section.headColor)
                    font.family: Theme.fontFamily
                    font.pixelSize: sectionRoot.card.view.fontSection
                    font.bold: true
                    font.letterSpacing: 0.5
                }
                Text {
                    objectName: "kds-sectie-vinkje"
                    visible: sectionRoot.section.showCheck
                    text: sectionRoot.section.checkIcon
                    color: sectionRoot.card.colourOf(sectionRoot.section.checkColor)
                    font.family: Theme.fontFamily
                    font.pixelSize: sectionRoot.card.view.fontSection + 2
                    font.bold: true
                }
                Text {
                    visible: sectionRoot.section.collapsible
                    text: sectionRoot.collapsed ? Theme.iconExpand : Theme.iconCollapse
                    color: sectionRoot.card.colourOf(sectionRoot.section.headColor)
                    font.family: Theme.fontFamily
                    font.pixelSize: sectionRoot.card.view.fontSection + 4
                }
            }
            MouseArea {
                anchors.fill: parent
                enabled: sectionRoot.section.collapsible
                onClicked: sectionRoot.card.sectionState.toggle(sectionRoot.section.key)
            }
        }

        Repeater {
            model: sectionRoot.collapsed ? [] : sectionRoot.section.tiles
            delegate: KdsLineTile {
                required property var modelData
                width: body.width
                tile: modelData
                card: sectionRoot.card
            }
        }
    }
}
