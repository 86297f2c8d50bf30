import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// One section of a settings panel: its bold title, a short help text in a subdued colour, then its controls.
Column {
    id: root
    property string title: ""
    property string help: ""
    property string key: ""
    default property alias content: controls.data

    width: parent ? parent.width : 0
    spacing: 8

    Label {
        objectName: root.key !== "" ? root.key + "-title" : ""
        width: root.width
        text: root.title
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeSubtitle
        font.weight: Font.Bold
        color: Theme.onSurface
    }
    Label {
        width: root.width
        visible: root.help !== ""
        text: root.help
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeDetail
        color: Theme.mutedText
    }
    Column {
        id: controls
        width: root.width
        spacing: 8
    }
}
