import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// One label-value row: the label in a fixed bold column, the value beside it.
Row {
    property string label
    property string value
    spacing: Theme.spacing
    width: parent ? parent.width : 0
    Label {
        width: Math.min(260, parent.width * 0.45)
        text: parent.label
        font.bold: true
        color: Theme.onSurface
        wrapMode: Text.Wrap
    }
    Label {
        width: parent.width - Math.min(260, parent.width * 0.45) - Theme.spacing
        text: parent.value
        color: Theme.onSurface
        wrapMode: Text.WrapAnywhere
    }
}
