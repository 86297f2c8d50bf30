import QtQuick
import Venquil.Theme

// A dialog over the page: a scrim and a centred panel holding the children in a column.
Item {
    id: frame
    property bool opened: false
    property real dialogWidth: 520
    property bool closeOnScrim: true
    default property alias content: box.data
    anchors.fill: parent
    visible: opened
    z: 1000
    function open() { opened = true }
    function close() { opened = false }

    Rectangle {
        anchors.fill: parent
        color: "#80000000"
        MouseArea {
            anchors.fill: parent
            onClicked: if (frame.closeOnScrim) frame.close()
        }
    }
    Rectangle {
        id: panel
        width: Math.min(frame.width - 2 * Theme.spacing, frame.dialogWidth)
        height: Math.min(frame.height - 2 * Theme.spacing, box.implicitHeight + 2 * Theme.spacingLarge)
        anchors.centerIn: parent
        radius: Theme.radius
        color: Theme.surface
        clip: true
        MouseArea { anchors.fill: parent }
        Column {
            id: box
            x: Theme.spacingLarge
            y: Theme.spacingLarge
            width: panel.width - 2 * Theme.spacingLarge
            spacing: Theme.spacingSmall
        }
    }
}
