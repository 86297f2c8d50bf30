import QtQuick
import QtQuick.Controls
import Venquil.Theme

// An outlined button of the kiosk's order bar, with an optional sign after the text that can turn.
AbstractButton {
    id: root
    property string trailing: ""
    property real trailingRotation: 0
    property color textColour: "white"
    property color borderColour: "white"
    implicitWidth: row.implicitWidth + 36
    background: Rectangle {
        radius: 14
        color: "transparent"
        border.width: 1.5
        border.color: root.borderColour
    }
    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Text {
                text: root.text
                color: root.textColour
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.bold: true
            }
            Text {
                visible: root.trailing !== ""
                text: root.trailing
                color: root.textColour
                font.pixelSize: 14
                anchors.verticalCenter: parent.verticalCenter
                rotation: root.trailingRotation
                Behavior on rotation {
                    NumberAnimation { duration: 200 }
                }
            }
        }
    }
}
