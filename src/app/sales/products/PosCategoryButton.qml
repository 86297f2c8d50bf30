import QtQuick
import Venquil.Theme
import Venquil.Sales

// One category button: an outlined, rounded button of the entry's size; the view model gives its colours,
// text size and line count.
Item {
    id: root
    required property PosShellPageState page
    // A button entry of PosProductPanelModel (id, label, objectName, selected, width, height, fontSize,
    // maxLines, border, borderWidth, fill, text, weight).
    required property var entry
    property real radius: 10
    property real padding: 6
    property real lineHeight: 1.15

    signal tapped(string categoryId)

    objectName: entry.objectName
    width: entry.width
    height: entry.height

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.entry.fill
        border.color: root.entry.border
        border.width: root.entry.borderWidth
    }
    Text {
        anchors.fill: parent
        anchors.leftMargin: root.padding
        anchors.rightMargin: root.padding
        anchors.topMargin: 2
        anchors.bottomMargin: 2
        text: root.entry.label
        color: root.entry.text
        font.family: Theme.fontFamily
        font.pixelSize: Math.floor(root.entry.fontSize)
        font.weight: root.entry.weight
        lineHeight: root.lineHeight
        // Between words (the view model splits a word too long for the button with a hyphen); a word it
        // cannot split breaks where the button ends rather than being cut.
        wrapMode: Text.Wrap
        maximumLineCount: root.entry.maxLines
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped(root.entry.id)
    }
}
