import QtQuick
import Venquil.Theme

// The kiosk's category rail: a scrolling column of picture tiles; `entries` are PosKioskBrowsingModel
// rail entries.
Rectangle {
    id: root
    property var entries: []
    property real pictureSize: 72
    property real letterSize: 28
    signal selected(string categoryId)

    objectName: "kiosk-category-rail"

    ListView {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10
        clip: true
        model: root.entries
        boundsBehavior: Flickable.StopAtBounds

        delegate: Rectangle {
            id: tile
            required property var modelData
            objectName: modelData.objectName
            width: ListView.view.width
            height: column.implicitHeight + 24
            radius: 18
            color: modelData.fill
            border.color: modelData.border
            border.width: modelData.borderWidth

            Column {
                id: column
                anchors.centerIn: parent
                width: parent.width - 16
                spacing: 8
                KioskBeeld {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: root.pictureSize
                    height: root.pictureSize
                    radius: 14
                    picture: tile.modelData
                    letterSize: root.letterSize
                }
                Text {
                    width: parent.width
                    text: tile.modelData.label
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: tile.modelData.labelColour
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.bold: true
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.selected(tile.modelData.selectId)
            }
        }
    }
}
