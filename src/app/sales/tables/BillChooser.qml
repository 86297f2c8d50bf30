import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// Which bill of a table: one tile per bill and a last tile for a new bill; a tap answers the tile.
TableChoiceDialogFrame {
    id: root
    objectName: "rekening-kies-dialoog"
    titleObjectName: "rekening-kies-titel"
    title: dialogs.title
    contentHeight: tiles.implicitHeight

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: tiles.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Flow {
            id: tiles
            width: root.contentWidth
            spacing: 10
            Repeater {
                model: root.dialogs.tiles
                delegate: Rectangle {
                    id: tile
                    required property var modelData
                    objectName: modelData.key
                    width: 150
                    height: 120
                    radius: 8
                    color: modelData.background
                    Behavior on color {
                        ColorAnimation {
                            duration: 200
                        }
                    }
                    Rectangle {
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: 6
                        width: badge.implicitWidth + 16
                        height: 18
                        radius: 9
                        color: "#ffffffff"
                        opacity: 0.85
                        Row {
                            anchors.centerIn: parent
                            spacing: 4
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 6
                                height: 6
                                radius: 3
                                color: tile.modelData.bezet ? "#ffef6c00" : "#ff2e7d32"
                            }
                            Label {
                                id: badge
                                text: tile.modelData.bezet ? root.dialogs.texts.bezet : root.dialogs.texts.vrij
                                font.family: Theme.fontFamily
                                font.pixelSize: 10
                                color: tile.modelData.foreground
                            }
                        }
                    }
                    Column {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.margins: 8
                        spacing: 2
                        Label {
                            width: parent.width
                            text: tile.modelData.label
                            horizontalAlignment: Text.AlignHCenter
                            font.family: Theme.fontFamily
                            font.pixelSize: 22
                            font.bold: true
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 12
                            color: tile.modelData.foreground
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Label {
                            visible: tile.modelData.klantnaam !== ""
                            width: parent.width
                            text: tile.modelData.klantnaam
                            horizontalAlignment: Text.AlignHCenter
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                            color: tile.modelData.foreground
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Repeater {
                            model: tile.modelData.regels
                            delegate: Label {
                                required property string modelData
                                width: parent.width
                                text: modelData
                                horizontalAlignment: Text.AlignHCenter
                                font.family: Theme.fontFamily
                                font.pixelSize: 12
                                color: tile.modelData.foreground
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.dialogs.answer(tile.modelData.answer)
                    }
                }
            }
        }
    }

    actions: [
        FlatButton {
            objectName: "rekening-kies-annuleren"
            text: root.dialogs.texts.annuleren
            onClicked: root.dialogs.dismiss()
        }
    ]
}
