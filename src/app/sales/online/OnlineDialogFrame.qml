import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A dimmed backdrop over the whole layer with a rounded card in the middle; a tap on the backdrop calls
// `dismissed`. The content goes inside the card (`contentData`).
Item {
    id: frame
    property real cardWidth: 400
    property real cardHeight: 300
    property real padding: 24
    default property alias contentData: content.data
    signal dismissed

    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        color: Theme.shadow
        MouseArea {
            anchors.fill: parent
            onClicked: frame.dismissed()
        }
    }
    Rectangle {
        id: card
        anchors.centerIn: parent
        width: frame.cardWidth
        height: Math.min(frame.cardHeight, frame.height - 40)
        radius: 16
        color: Theme.card
        clip: true
        // Taps on the card stay on the card.
        MouseArea {
            anchors.fill: parent
        }
        Item {
            id: content
            anchors.fill: parent
            anchors.margins: frame.padding
        }
    }
}
