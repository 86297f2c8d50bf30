import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// An empty list or a load failure: an inbox icon (42), the title in semi-bold and the message, muted.
Item {
    id: root
    property string title: ""
    property string message: ""

    Column {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width)
        spacing: 0

        // The inbox: a tray with its opening.
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 42
            height: 42
            Rectangle {
                x: 4
                y: 8
                width: 34
                height: 28
                radius: 5
                color: "transparent"
                border.width: 3
                border.color: Theme.mutedText
            }
            Rectangle {
                x: 4
                y: 22
                width: 34
                height: 3
                color: Theme.mutedText
            }
            Rectangle {
                x: 15
                y: 22
                width: 12
                height: 7
                color: Theme.mutedText
            }
        }
        Item {
            width: 1
            height: 10
        }
        Label {
            objectName: "admin-empty-title"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.width)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.title
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Item {
            width: 1
            height: 4
        }
        Label {
            objectName: "admin-empty-message"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.width)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.message
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.mutedText
        }
    }
}
