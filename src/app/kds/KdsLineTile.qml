import QtQuick
import QtQuick.Layouts
import Venquil.Theme

// One line of a ticket card: status mark, quantity and product, modifiers, notes and the hold reason. A tap
// and a long press (with the press's global position) leave through the card.
Rectangle {
    id: tileRoot
    required property var tile
    // The card (KdsOrderCard) that owns the tile.
    required property Item card

    objectName: tile.objectName
    implicitHeight: content.implicitHeight + 8
    radius: 8
    color: card.colourOf(tile.background)
    Behavior on color {
        ColorAnimation {
            duration: 200
        }
    }

    Column {
        id: content
        x: 4
        y: 4
        width: parent.width - 8
        spacing: 2

        RowLayout {
            width: parent.width
            spacing: 6
            Rectangle {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 1
                implicitWidth: 5
                implicitHeight: 24
                radius: 2
                color: tileRoot.tile.accent !== "" ? tileRoot.tile.accent : "transparent"
            }
            Text {
                objectName: "kds-regel-status"
                Layout.alignment: Qt.AlignTop
                text: tileRoot.tile.mark
                color: tileRoot.card.colourOf(tileRoot.tile.markColor)
                font.family: Theme.fontFamily
                font.pixelSize: tileRoot.card.view.fontLine
                font.bold: true
            }
            Text {
                id: mainText
                objectName: "kds-regel-tekst"
                Layout.fillWidth: true
                text: tileRoot.tile.quantity + " " + tileRoot.tile.name
                wrapMode: Text.Wrap
                color: tileRoot.card.colourOf(tileRoot.tile.textColor)
                font.family: Theme.fontFamily
                font.pixelSize: tileRoot.card.view.fontLine
                font.weight: tileRoot.tile.bold ? Font.Black : Font.DemiBold

                Rectangle {
                    // The cancelled line's strike-through, in the error colour.
                    visible: tileRoot.tile.strike
                    x: 0
                    width: Math.min(parent.width, parent.contentWidth)
                    y: parent.height / 2 - 1
                    height: 2
                    color: Theme.error
                }
            }
            Text {
                objectName: "kds-regel-voortgang"
                visible: text !== ""
                Layout.alignment: Qt.AlignTop
                text: tileRoot.tile.progress
                color: tileRoot.card.colourOf(tileRoot.tile.progressColor)
                font.family: Theme.fontFamily
                font.pixelSize: tileRoot.card.view.fontLine
                font.bold: true
            }
        }

        Repeater {
            model: tileRoot.tile.modifiers
            delegate: Text {
                required property string modelData
                width: content.width
                leftPadding: 34
                text: modelData
                wrapMode: Text.Wrap
                color: tileRoot.card.colourOf(tileRoot.tile.modifierColor)
                font.family: Theme.fontFamily
                font.pixelSize: tileRoot.card.view.fontDetail
                font.strikeout: tileRoot.tile.strike
            }
        }

        Text {
            objectName: "kds-regel-notitie"
            visible: tileRoot.tile.notes !== ""
            width: content.width
            leftPadding: 34
            text: tileRoot.tile.notes
            wrapMode: Text.Wrap
            color: tileRoot.card.colourOf(tileRoot.tile.notesColor)
            font.family: Theme.fontFamily
            font.pixelSize: tileRoot.card.view.fontDetail
            font.italic: true
            font.bold: tileRoot.tile.notesBold
        }

        Text {
            objectName: "kds-regel-wacht"
            visible: tileRoot.tile.hold !== ""
            width: content.width
            leftPadding: 34
            text: tileRoot.tile.hold
            wrapMode: Text.Wrap
            color: tileRoot.card.colourOf(tileRoot.tile.holdColor)
            font.family: Theme.fontFamily
            font.pixelSize: tileRoot.card.view.fontDetail
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: tileRoot.tile.interactive
        pressAndHoldInterval: 500
        onClicked: tileRoot.card.tapLine(tileRoot.tile.lineId)
        onPressAndHold: function (mouse) {
            const point = mapToGlobal(mouse.x, mouse.y)
            tileRoot.card.longPressLine(tileRoot.tile.lineId, point.x, point.y)
        }
    }
}
