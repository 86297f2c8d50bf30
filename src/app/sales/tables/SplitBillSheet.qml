import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// The split sheet: article by article and unit by unit a part of the bill, and what happens with that part.
// A bottom sheet of 75 % of the height; a tap above it closes it without a result.
Item {
    id: root
    objectName: "split-bill-sheet"
    required property PosTableChoiceDialogs dialogs

    Rectangle {
        anchors.fill: parent
        color: "#80000000"
        MouseArea {
            anchors.fill: parent
            onClicked: root.dialogs.dismiss()
        }
    }

    Rectangle {
        id: sheet
        objectName: "split-bill-sheet-card"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.height * 0.75
        radius: 16
        color: Theme.card
        // Taps on the sheet stay on the sheet.
        MouseArea {
            anchors.fill: parent
        }
        // Square lower corners.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 20
            anchors.topMargin: 12
            spacing: 12

            // Header.
            RowLayout {
                Layout.fillWidth: true
                Label {
                    objectName: "split-title"
                    Layout.fillWidth: true
                    text: root.dialogs.title
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeTitle
                    font.weight: Font.Bold
                }
                AbstractButton {
                    id: closeButton
                    objectName: "split-close-button"
                    implicitWidth: 48
                    implicitHeight: 48
                    Accessible.name: root.dialogs.texts.sluiten
                    onClicked: root.dialogs.dismiss()
                    contentItem: Label {
                        text: "\u2715"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.family: Theme.fontFamily
                        font.pixelSize: 22
                        color: Theme.onSurface
                    }
                    background: Rectangle {
                        radius: 24
                        color: closeButton.down ? Theme.surfaceContainerHigh : "transparent"
                    }
                }
            }

            // The two columns.
            RowLayout {
                id: columns
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                // Three fifths of the width for the bill, two fifths for the part.
                ColumnLayout {
                    Layout.fillHeight: true
                    Layout.preferredWidth: (columns.width - 1) * 3 / 5
                    spacing: 8
                    Label {
                        text: root.dialogs.texts.opDeRekening
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.weight: Font.Bold
                    }
                    Label {
                        objectName: "split-no-lines"
                        visible: root.dialogs.splitLines.length === 0
                        text: root.dialogs.texts.geenArtikelen
                        color: Theme.mutedText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                    }
                    ListView {
                        id: allLines
                        objectName: "split-all-lines"
                        visible: root.dialogs.splitLines.length > 0
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.rightMargin: 12
                        clip: true
                        spacing: 8
                        boundsBehavior: Flickable.StopAtBounds
                        model: root.dialogs.splitLines
                        delegate: Rectangle {
                            id: tile
                            required property var modelData
                            objectName: "split-line-" + modelData.key
                            width: ListView.view.width
                            height: 64
                            radius: 10
                            color: modelData.gekozen ? Theme.primaryContainer : Theme.surfaceContainerLowest
                            border.width: modelData.gekozen ? 1.5 : 1
                            border.color: modelData.gekozen ? Theme.primary : Theme.outlineVariant
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 12
                                anchors.rightMargin: 6
                                spacing: 4
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label {
                                        Layout.fillWidth: true
                                        text: tile.modelData.naam
                                        color: Theme.onSurface
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontSizeSubtitle
                                        font.weight: Font.DemiBold
                                        elide: Text.ElideRight
                                    }
                                    Label {
                                        objectName: "split-line-text-" + tile.modelData.key
                                        Layout.fillWidth: true
                                        text: tile.modelData.regel
                                        color: Theme.mutedText
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontSizeBody
                                        elide: Text.ElideRight
                                    }
                                }
                                RoundButton {
                                    objectName: "split-minus-" + tile.modelData.key
                                    enabled: tile.modelData.kanMinder
                                    implicitWidth: 44
                                    implicitHeight: 44
                                    text: "\u2212"
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 20
                                    ToolTip.visible: hovered
                                    ToolTip.text: root.dialogs.texts.eenMinder
                                    onClicked: root.dialogs.stepSplit(tile.modelData.key, -1)
                                }
                                RoundButton {
                                    objectName: "split-plus-" + tile.modelData.key
                                    enabled: tile.modelData.kanMeer
                                    implicitWidth: 44
                                    implicitHeight: 44
                                    text: "+"
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 20
                                    ToolTip.visible: hovered
                                    ToolTip.text: root.dialogs.texts.eenMeer
                                    onClicked: root.dialogs.stepSplit(tile.modelData.key, 1)
                                }
                                FlatButton {
                                    objectName: "split-all-" + tile.modelData.key
                                    text: root.dialogs.texts.alles
                                    onClicked: root.dialogs.splitAll(tile.modelData.key)
                                }
                            }
                        }
                    }
                    Item {
                        visible: root.dialogs.splitLines.length === 0
                        Layout.fillHeight: true
                    }
                }

                Rectangle {
                    Layout.fillHeight: true
                    implicitWidth: 1
                    color: Theme.divider
                }

                ColumnLayout {
                    Layout.fillHeight: true
                    Layout.preferredWidth: (columns.width - 1) * 2 / 5 - 12
                    Layout.leftMargin: 12
                    spacing: 8
                    Label {
                        text: root.dialogs.texts.wordtAfgesplitst
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.weight: Font.Bold
                    }
                    Label {
                        objectName: "split-nothing-chosen"
                        visible: !root.dialogs.splitHasSelection
                        Layout.fillWidth: true
                        text: root.dialogs.texts.kiesHiernaast
                        color: Theme.mutedText
                        wrapMode: Text.WordWrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                    }
                    ListView {
                        objectName: "split-selected-lines"
                        visible: root.dialogs.splitHasSelection
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: root.dialogs.splitSelected
                        delegate: RowLayout {
                            id: chosenRow
                            required property var modelData
                            objectName: "split-selected-" + modelData.key
                            width: ListView.view.width
                            height: 36
                            spacing: 8
                            Label {
                                Layout.fillWidth: true
                                text: chosenRow.modelData.tekst
                                color: Theme.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeBody
                                elide: Text.ElideRight
                            }
                            Label {
                                objectName: "split-selected-amount-" + chosenRow.modelData.key
                                text: chosenRow.modelData.bedrag
                                color: Theme.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeBody
                            }
                        }
                    }
                    Item {
                        visible: !root.dialogs.splitHasSelection
                        Layout.fillHeight: true
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.divider
            }

            // Footer.
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: root.dialogs.texts.geselecteerd
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeSubtitle
                }
                Label {
                    objectName: "split-selected-total"
                    text: root.dialogs.splitSelectedTotal
                    color: Theme.primary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeTitle
                    font.weight: Font.Bold
                }
            }
            SecondaryButton {
                objectName: "split-new-bill-button"
                visible: root.dialogs.splitTableOrder
                Layout.fillWidth: true
                enabled: root.dialogs.splitHasSelection
                text: root.dialogs.texts.naarNieuweRekening
                onClicked: root.dialogs.answer("nieuwe_rekening")
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                SecondaryButton {
                    objectName: "split-move-button"
                    Layout.fillWidth: true
                    enabled: root.dialogs.splitHasSelection
                    text: root.dialogs.texts.verhuizenNaarTafel
                    onClicked: root.dialogs.answer("verhuizen")
                }
                PrimaryButton {
                    objectName: "split-checkout-button"
                    Layout.fillWidth: true
                    enabled: root.dialogs.splitHasSelection
                    text: root.dialogs.texts.ditDeelAfrekenen
                    onClicked: root.dialogs.answer("afrekenen")
                }
            }
        }
    }
}
