import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Controls

// The raised sheet of action tiles behind "Acties", over PosActionsPanelModel: grid rows of coloured group
// blocks, scrolling inside the sheet when they do not fit its height.
Item {
    id: panel
    objectName: "pos-actions-panel"

    property PosActionsPanelModel model: PosActionsPanelModel {}
    // The height the sales screen gives the panel (the sheet takes at most 90 % of it).
    property real availableHeight: parent ? parent.height : 0

    // A tap on an enabled tile; a price-list tile gives the list's id instead.
    signal actieGekozen(string sleutel)
    signal prijslijstGekozen(string id)

    // All of the grid when it fits, else a height that ends below a whole row of tiles (the rest scrolls).
    implicitHeight: model.paneelHoogte

    Binding {
        target: panel.model
        property: "panelWidth"
        value: panel.width
    }
    Binding {
        target: panel.model
        property: "givenHeight"
        value: panel.availableHeight
    }
    Binding {
        target: panel.model
        property: "dark"
        value: Theme.dark
    }
    Connections {
        target: panel.model
        function onActieGekozen(sleutel) {
            panel.actieGekozen(sleutel)
        }
        function onPrijslijstGekozen(id) {
            panel.prijslijstGekozen(id)
        }
    }

    // Shadow of the raised sheet, a little above its top edge.
    Rectangle {
        anchors.fill: sheet
        anchors.topMargin: -3
        anchors.leftMargin: -1
        anchors.rightMargin: -1
        radius: 17
        color: Qt.rgba(0, 0, 0, 0.26)
        opacity: 0.5
    }

    Rectangle {
        id: sheet
        anchors.fill: parent
        radius: 16
        color: Theme.surfaceContainerHigh
        Behavior on color {
            ColorAnimation {
                duration: 200
            }
        }
        // Square bottom corners.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    Flickable {
        id: flick
        objectName: "pos-actions-scroll"
        anchors.fill: parent
        anchors.margins: panel.model.marge
        clip: true
        contentWidth: width
        contentHeight: grid.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        // In the margin right of the tiles, shown while tiles lie below or above the sheet's view.
        ScrollBar.vertical: ScrollBar {
            parent: panel
            x: flick.x + flick.width
            y: flick.y
            width: panel.model.marge
            height: flick.height
            policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        Column {
            id: grid
            width: flick.width
            spacing: panel.model.rijAfstand

            Repeater {
                model: panel.model.rijen
                delegate: Row {
                    required property var modelData

                    Repeater {
                        model: modelData
                        delegate: Rectangle {
                            id: blok
                            required property var modelData
                            objectName: modelData.objectName
                            width: modelData.breedtePx
                            height: modelData.hoogtePx
                            radius: 12
                            color: modelData.filler ? "transparent" : modelData.achtergrond
                            border.width: modelData.filler ? 0 : 1
                            border.color: modelData.filler ? "transparent" : modelData.rand

                            Row {
                                visible: !blok.modelData.filler
                                x: 7
                                height: 22
                                width: parent.width - 14
                                spacing: 6
                                Label {
                                    id: kopIcoon
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: blok.modelData.icoon || ""
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 14
                                    color: blok.modelData.voorgrond || "transparent"
                                }
                                Label {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - kopIcoon.width - 6
                                    text: blok.modelData.titel || ""
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 12 // 11.5 to the nearest whole pixel
                                    font.weight: Font.ExtraBold
                                    font.letterSpacing: 0.6
                                    color: blok.modelData.voorgrond || "transparent"
                                }
                            }

                            Grid {
                                y: 22
                                columns: blok.modelData.breedte
                                rowSpacing: 6

                                Repeater {
                                    model: blok.modelData.plekken
                                    delegate: Item {
                                        id: plek
                                        required property var modelData
                                        width: blok.modelData.plekBreedte
                                        height: 88

                                        Rectangle {
                                            visible: plek.modelData.leeg
                                            anchors.fill: parent
                                            anchors.leftMargin: 3
                                            anchors.rightMargin: 3
                                            radius: 10
                                            color: "transparent"
                                            border.width: 1
                                            border.color: Qt.rgba(Theme.outlineVariant.r, Theme.outlineVariant.g,
                                                                  Theme.outlineVariant.b, 0.35)
                                        }

                                        Button {
                                            id: tegel
                                            visible: !plek.modelData.leeg
                                            objectName: plek.modelData.sleutel || ""
                                            anchors.fill: parent
                                            anchors.leftMargin: 3
                                            anchors.rightMargin: 3
                                            enabled: !!plek.modelData.enabled
                                            focusPolicy: Qt.NoFocus
                                            leftPadding: 6
                                            rightPadding: 6
                                            topPadding: 4
                                            bottomPadding: 4
                                            onClicked: panel.model.tik(plek.modelData.sleutel)

                                            background: Rectangle {
                                                radius: 10
                                                color: tegel.down ? Qt.rgba(0, 0, 0, 0.06) : "transparent"
                                                border.width: plek.modelData.randBreedte || 1
                                                border.color: plek.modelData.randKleur || "transparent"
                                                Behavior on color {
                                                    ColorAnimation {
                                                        duration: 200
                                                    }
                                                }
                                            }
                                            contentItem: Column {
                                                opacity: plek.modelData.inhoudOpacity || 1
                                                spacing: 6
                                                topPadding: Math.max(0, (tegel.availableHeight - implicitHeight) / 2)
                                                Label {
                                                    width: parent.width
                                                    horizontalAlignment: Text.AlignHCenter
                                                    text: plek.modelData.icoon || ""
                                                    font.family: Theme.fontFamily
                                                    font.pixelSize: 24
                                                    color: plek.modelData.kleur || "transparent"
                                                }
                                                Label {
                                                    width: parent.width
                                                    horizontalAlignment: Text.AlignHCenter
                                                    text: plek.modelData.label || ""
                                                    wrapMode: Text.Wrap
                                                    maximumLineCount: 2
                                                    elide: Text.ElideRight
                                                    lineHeight: 1.1
                                                    font.family: Theme.fontFamily
                                                    font.pixelSize: 13 // 12.5 to the nearest whole pixel
                                                    font.weight: Font.DemiBold
                                                    color: plek.modelData.kleur || "transparent"
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
