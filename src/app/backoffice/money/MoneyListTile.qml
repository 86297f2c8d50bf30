import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// One tile of a money page list: title and subtitle, optionally an amount with a chip at the end; tinted
// while selected. The parts carry the tile's objectName with "-title", "-subtitle", "-amount", "-chip".
Item {
    id: root
    property string title: ""
    property string subtitle: ""
    property string amount: ""
    property bool amountError: false
    property string chip: ""
    property bool chipError: false
    property bool selected: false
    signal tapped()

    implicitHeight: 64

    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: 8
        color: root.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.10) : "transparent"
    }
    Column {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: end.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Label {
            objectName: root.objectName + "-title"
            width: parent.width
            text: root.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurface
        }
        Label {
            objectName: root.objectName + "-subtitle"
            width: parent.width
            visible: root.subtitle !== ""
            text: root.subtitle
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.mutedText
        }
    }
    Column {
        id: end
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Label {
            objectName: root.objectName + "-amount"
            anchors.right: parent.right
            visible: root.amount !== ""
            text: root.amount
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            font.weight: Font.DemiBold
            color: root.amountError ? Theme.error : Theme.onSurface
        }
        Label {
            objectName: root.objectName + "-chip"
            anchors.right: parent.right
            visible: root.chip !== ""
            text: root.chip
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            font.weight: Font.DemiBold
            color: root.chipError ? Theme.error : Theme.mutedText
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        x: 16
        width: parent.width - 32
        height: 1
        color: Theme.divider
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
