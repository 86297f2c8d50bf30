import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme

// The flat bar along the top of a page, with a divider below; its children are laid out in a row.
Rectangle {
    id: bar
    default property alias content: row.data

    implicitHeight: Theme.appBarHeight
    color: Theme.appBarBackground

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Theme.spacing
        anchors.rightMargin: Theme.spacing
        spacing: Theme.spacing
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.divider
    }
}
