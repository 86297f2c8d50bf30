import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// One button of the column strip: the ticket count with a chevron, filled in the urgency colour of the
// tickets behind it (white text), else in the neutral tonal look.
Rectangle {
    id: knop
    property bool links: true
    property string label: ""
    // A colour, or null for the neutral look.
    property var urgentie: null
    readonly property bool gekleurd: urgentie !== null && urgentie !== undefined

    signal gekozen

    implicitWidth: rij.implicitWidth + 32
    implicitHeight: 36
    radius: 18
    color: gekleurd ? urgentie : Theme.secondaryContainer
    opacity: tik.pressed ? 0.85 : 1.0

    Row {
        id: rij
        anchors.centerIn: parent
        spacing: 8

        Label {
            visible: knop.links
            text: "\u276E"
            color: knop.gekleurd ? "white" : Theme.onSecondaryContainer
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Bold
        }
        Label {
            objectName: knop.objectName + "-label"
            text: knop.label
            color: knop.gekleurd ? "white" : Theme.onSecondaryContainer
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.Bold
        }
        Label {
            visible: !knop.links
            text: "\u276F"
            color: knop.gekleurd ? "white" : Theme.onSecondaryContainer
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Bold
        }
    }

    MouseArea {
        id: tik
        anchors.fill: parent
        onClicked: knop.gekozen()
    }
}
