import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A line of text in a settings panel: a note, a subheading (`heading`) or a coloured status line.
Label {
    property bool heading: false
    width: parent ? parent.width : 0
    wrapMode: Text.Wrap
    font.family: Theme.fontFamily
    font.pixelSize: heading ? Theme.fontSizeBody : Theme.fontSizeDetail
    font.weight: heading ? Font.DemiBold : Font.Normal
    color: heading ? Theme.onSurface : Theme.mutedText
}
