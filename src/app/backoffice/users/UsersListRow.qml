import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// One row of the users or roles list: icon, title and subtitle; tinted while selected.
Item {
    id: root
    property string icon: ""
    property string title: ""
    property string subtitle: ""
    property bool selected: false
    signal tapped()

    implicitHeight: 60

    Rectangle {
        x: 8
        y: 2
        width: root.width - 16
        height: root.height - 4
        radius: 8
        color: root.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.10) : "transparent"
        Behavior on color {
            ColorAnimation {
                duration: 200
            }
        }
        Label {
            id: glyph
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            text: root.icon
            font.family: Theme.fontFamily
            font.pixelSize: 22
            color: root.selected ? Theme.primary : Theme.mutedText
        }
        Column {
            anchors.left: glyph.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Label {
                objectName: root.objectName + "-title"
                width: parent.width
                text: root.title
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                font.weight: root.selected ? Font.DemiBold : Font.Normal
                color: root.selected ? Theme.primary : Theme.onSurface
            }
            Label {
                objectName: root.objectName + "-subtitle"
                width: parent.width
                text: root.subtitle
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.mutedText
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: root.tapped()
        }
    }
}
