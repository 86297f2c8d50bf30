import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme

// The "add" button under a section of the stations dialog.
Button {
    id: control
    Layout.leftMargin: 16
    Layout.topMargin: 4
    Layout.bottomMargin: 4
    implicitHeight: 44
    leftPadding: 12
    rightPadding: 16
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody
    font.weight: Font.DemiBold

    contentItem: Label {
        text: "+  " + control.text
        font: control.font
        color: Theme.primary
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 22
        color: control.down ? Theme.primaryContainer : "transparent"
    }
}
