import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// One tab of the cash journal: its rows as a scrollable list, or the centred text of an empty list.
Item {
    id: list
    property string listName
    property var rows: []
    property string emptyText
    property Component rowDelegate

    ListView {
        objectName: list.listName + "-list"
        anchors.fill: parent
        visible: list.rows.length > 0
        clip: true
        model: list.rows
        delegate: list.rowDelegate
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
    }
    Label {
        objectName: list.listName + "-empty"
        visible: list.rows.length === 0
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: list.emptyText
        color: Theme.mutedText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
    }
}
