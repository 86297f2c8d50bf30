import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// The notice strip that says where users and roles are changed instead.
Item {
    id: root
    property string text: ""
    implicitHeight: strip.height + 12

    Rectangle {
        id: strip
        objectName: "beheer-centraal-melding"
        x: 12
        y: 12
        width: root.width - 24
        height: row.implicitHeight + 24
        radius: 8
        color: Theme.secondaryContainer
        Row {
            id: row
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 8
            Label {
                text: "\u2601"
                font.family: Theme.fontFamily
                font.pixelSize: 20
                color: Theme.onSecondaryContainer
            }
            Label {
                objectName: "beheer-centraal-melding-tekst"
                width: row.width - 28
                text: root.text
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onSecondaryContainer
            }
        }
    }
}
