import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme

// The line a section of the stations dialog shows when it lists nothing.
Label {
    Layout.fillWidth: true
    Layout.leftMargin: 24
    Layout.rightMargin: 24
    Layout.topMargin: 4
    Layout.bottomMargin: 8
    wrapMode: Text.Wrap
    color: Theme.mutedText
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody
}
