import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme

// A section heading of the stations dialog.
Label {
    Layout.fillWidth: true
    Layout.leftMargin: 24
    Layout.rightMargin: 24
    Layout.topMargin: 4
    Layout.bottomMargin: 4
    color: Theme.mutedText
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeCaption
    font.weight: Font.Bold
    font.letterSpacing: 0.8
    elide: Text.ElideRight
}
