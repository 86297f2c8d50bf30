import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A button of the article management dialogs: filled, outlined or flat, in the primary or a given colour.
Button {
    id: button
    property color fill: Theme.primary
    property bool outlined: false
    property bool plain: false

    focusPolicy: Qt.NoFocus
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody
    implicitHeight: 44
    opacity: enabled ? 1.0 : 0.45

    background: Rectangle {
        radius: 8
        color: button.outlined || button.plain ? "transparent" : (button.down ? Qt.darker(button.fill, 1.1) : button.fill)
        border.width: button.outlined ? 1 : 0
        border.color: button.fill
    }
    contentItem: Label {
        text: button.text
        font: button.font
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        leftPadding: 8
        rightPadding: 8
        color: button.outlined || button.plain ? button.fill : Theme.onPrimary
    }
}
