import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A filled button of the users page; a spinner of `busySize` replaces its text while `busy`.
Button {
    id: button
    property bool busy: false
    property int busySize: 18
    property color fill: Theme.primary
    property bool outlined: false

    focusPolicy: Qt.NoFocus
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody
    implicitHeight: 44
    opacity: enabled ? 1.0 : 0.45

    background: Rectangle {
        radius: 8
        color: button.outlined ? "transparent" : (button.down ? Qt.darker(button.fill, 1.1) : button.fill)
        border.width: button.outlined ? 1 : 0
        border.color: button.fill
    }
    contentItem: Item {
        implicitWidth: label.implicitWidth + 24
        implicitHeight: label.implicitHeight
        Label {
            id: label
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            font: button.font
            color: button.outlined ? button.fill : Theme.onPrimary
        }
        BusyIndicator {
            anchors.centerIn: parent
            visible: button.busy
            running: button.busy
            width: button.busySize
            height: button.busySize
        }
    }
}
