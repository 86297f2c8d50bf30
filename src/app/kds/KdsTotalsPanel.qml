import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Kds

// The product totals beside the grid: the title, the five mode chips and one row per product; in the
// modes "todo" and "busy" a long press on a row opens the take-quantity keypad at the press point.
Rectangle {
    id: root
    objectName: "kds-totalen"
    required property KdsTicketGridModel grid
    implicitWidth: 320
    color: Theme.surfaceContainerLow

    Rectangle {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: Theme.outlineVariant
    }

    Column {
        id: kop
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 12

        Label {
            objectName: "kds-totalen-titel"
            text: root.grid.totalsTitle
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.ExtraBold
        }
        Row {
            spacing: 8

            Repeater {
                model: root.grid.totalsChips

                Rectangle {
                    id: chip
                    required property var modelData
                    objectName: modelData.objectName
                    width: 50
                    height: 40
                    radius: 20
                    color: modelData.selected ? Theme.secondaryContainer : "transparent"
                    border.width: modelData.selected ? 2 : 1
                    border.color: modelData.selected ? Theme.primary : Theme.outlineVariant

                    Label {
                        anchors.centerIn: parent
                        text: chip.modelData.icon
                        color: chip.modelData.iconColour ? chip.modelData.iconColour : Theme.mutedText
                        font.family: Theme.fontFamily
                        font.pixelSize: 20
                        font.weight: Font.Bold
                    }
                    MouseArea {
                        id: chipTap
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: root.grid.chooseTotalsMode(chip.modelData.mode)
                    }
                    ToolTip.visible: chipTap.containsMouse
                    ToolTip.text: modelData.tooltip
                    ToolTip.delay: 400
                }
            }
        }
    }

    Flickable {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: kop.bottom
        anchors.bottom: parent.bottom
        anchors.topMargin: 12
        contentHeight: rijen.implicitHeight + 16
        clip: true
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: rijen
            x: 16
            width: parent.width - 32
            spacing: 6

            Label {
                objectName: "kds-totalen-leeg"
                visible: root.grid.totalsRows.length === 0
                width: parent.width
                text: root.grid.totalsEmpty
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 15
                wrapMode: Text.Wrap
            }
            Repeater {
                model: root.grid.totalsRows

                Item {
                    id: rij
                    required property var modelData
                    objectName: modelData.objectName
                    width: rijen.width
                    height: 40

                    Rectangle {
                        id: balk
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: 5
                        height: 32
                        radius: 2
                        color: rij.modelData.accent
                    }
                    Label {
                        id: totaal
                        objectName: rij.modelData.objectName + "-totaal"
                        anchors.left: balk.right
                        anchors.leftMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: rij.modelData.totalText
                        color: Theme.primary
                        font.family: Theme.fontFamily
                        font.pixelSize: 21
                        font.weight: Font.ExtraBold
                    }
                    Label {
                        objectName: rij.modelData.objectName + "-naam"
                        anchors.left: totaal.right
                        anchors.leftMargin: 10
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: rij.modelData.name
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 19
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: rij.modelData.takes
                        onPressAndHold: mouse => {
                            const overlay = neemAantal.parent;
                            const punt = mapToItem(overlay, mouse.x, mouse.y);
                            root.grid.longPressTotalsRow(rij.modelData.name, rij.modelData.total, punt.x,
                                                         punt.y, overlay.width, overlay.height);
                        }
                    }
                }
            }
        }
    }

    KdsNeemAantal {
        id: neemAantal
        grid: root.grid
    }
}
