import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A heading of the options panels: the title in medium size and semi-bold, under it the subtitle, small
// and muted.
Column {
    id: root
    property string title: ""
    property string subtitle: ""
    width: parent ? parent.width : 0
    spacing: 2
    Label {
        width: root.width
        text: root.title
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeSubtitle
        font.weight: Font.DemiBold
        color: Theme.onSurface
    }
    Label {
        width: root.width
        visible: root.subtitle !== ""
        text: root.subtitle
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeDetail
        color: Theme.mutedText
    }
}
