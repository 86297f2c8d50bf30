import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A round icon button of the kitchen dialogs (minus, plus, close).
Rectangle {
    id: knop
    property string teken: ""
    signal clicked

    width: 52
    height: 52
    radius: 26
    color: Theme.secondaryContainer
    opacity: enabled ? (tik.pressed ? 0.8 : 1.0) : 0.35

    Label {
        anchors.centerIn: parent
        text: knop.teken
        color: Theme.onSecondaryContainer
        font.family: Theme.fontFamily
        font.pixelSize: 26
        font.weight: Font.Bold
    }
    MouseArea {
        id: tik
        anchors.fill: parent
        onClicked: knop.clicked()
    }
}
