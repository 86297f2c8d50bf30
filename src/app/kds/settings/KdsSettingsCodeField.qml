import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// The TouchPoint socket code: a tap-to-edit field like the form's text field that shows one dot per
// character; a tap opens the text dialog in its masked mode.
Item {
    id: field
    property string label: ""
    property string maskedText: ""
    signal tapped()

    implicitWidth: 280
    implicitHeight: box.y + box.height

    Rectangle {
        id: box
        y: 8
        width: field.width
        height: 56
        radius: 4
        color: "transparent"
        border.width: 1
        border.color: Theme.outline

        MouseArea {
            anchors.fill: parent
            onClicked: field.tapped()
        }
        Label {
            objectName: field.objectName + "-value"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: keyboardIcon.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: field.maskedText
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeSubtitle
            elide: Text.ElideRight
        }
        Label {
            id: keyboardIcon
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: "\u2328"
            color: Theme.mutedText
            font.pixelSize: 20
        }
    }
    Label {
        readonly property bool floating: field.maskedText !== ""
        x: 12 - (floating ? 4 : 0)
        y: floating ? box.y - height / 2 : box.y + (box.height - height) / 2
        leftPadding: floating ? 4 : 0
        rightPadding: floating ? 4 : 0
        text: field.label
        color: Theme.mutedText
        font.family: Theme.fontFamily
        font.pixelSize: floating ? Theme.fontSizeCaption : Theme.fontSizeSubtitle
        background: Rectangle {
            color: Theme.surface
            visible: parent.floating
        }
    }
}
