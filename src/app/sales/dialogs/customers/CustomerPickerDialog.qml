import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Sales

// "Klant koppelen": the customers to link to the sale, filtered by the search field. A tap beside the
// dialog closes it. Every text and rule comes from `picker`.
Item {
    id: root
    objectName: "klant-koppelen"
    property PosCustomerPickerModel picker: null
    readonly property bool ready: picker !== null

    Rectangle {
        objectName: "klant-koppelen-scrim"
        anchors.fill: parent
        color: Theme.shadow
        MouseArea {
            anchors.fill: parent
            onClicked: if (root.ready) root.picker.close()
        }
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: 420 + 2 * Theme.spacingLarge
        height: column.implicitHeight + 2 * Theme.spacingLarge
        radius: Theme.radius * 2
        color: Theme.card
        border.width: 1
        border.color: Theme.divider
        MouseArea {
            anchors.fill: parent
        }

        Column {
            id: column
            x: Theme.spacingLarge
            y: Theme.spacingLarge
            width: 420
            spacing: Theme.spacing

            Label {
                objectName: "klant-koppelen-titel"
                text: root.ready ? root.picker.title : ""
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
            }

            Item {
                width: 420
                height: 480

                PosTextFormField {
                    id: searchField
                    objectName: "klant-zoeken"
                    width: parent.width
                    label: root.ready ? root.picker.searchLabel : ""
                    controller: root.ready ? root.picker.searchInput : null
                }

                Item {
                    anchors.top: searchField.bottom
                    anchors.topMargin: Theme.spacing
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom

                    BusyIndicator {
                        objectName: "klant-laden"
                        anchors.centerIn: parent
                        visible: root.ready && root.picker.loading
                        running: visible
                    }
                    Label {
                        objectName: "klant-leeg"
                        anchors.centerIn: parent
                        width: parent.width
                        visible: text !== ""
                        text: root.ready ? root.picker.emptyText : ""
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        color: Theme.mutedText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                    }
                    ListView {
                        objectName: "klant-lijst"
                        anchors.fill: parent
                        clip: true
                        visible: root.ready && !root.picker.loading
                        boundsBehavior: Flickable.StopAtBounds
                        model: root.ready ? root.picker.rows : []
                        delegate: ItemDelegate {
                            id: row
                            required property var modelData
                            required property int index
                            objectName: modelData.key
                            width: ListView.view.width
                            height: 56
                            padding: 0
                            enabled: root.ready && !root.picker.busy
                            onClicked: root.picker.select(modelData.id)
                            background: Rectangle {
                                color: row.down ? Theme.surfaceContainerHigh : "transparent"
                                Rectangle {
                                    visible: row.index > 0
                                    width: parent.width
                                    height: 1
                                    color: Theme.divider
                                }
                            }
                            contentItem: RowLayout {
                                spacing: 12
                                // The linked customer: a filled check circle; the others a person outline.
                                Item {
                                    Layout.leftMargin: 8
                                    width: 24
                                    height: 24
                                    Rectangle {
                                        objectName: row.modelData.key + "-gekoppeld"
                                        visible: row.modelData.active
                                        anchors.fill: parent
                                        radius: 12
                                        color: Theme.primary
                                        Label {
                                            anchors.centerIn: parent
                                            text: "\u2713"
                                            color: Theme.onPrimary
                                            font.family: Theme.fontFamily
                                            font.pixelSize: 15
                                            font.weight: Font.Bold
                                        }
                                    }
                                    Item {
                                        visible: !row.modelData.active
                                        anchors.fill: parent
                                        Rectangle {
                                            x: 7
                                            y: 2
                                            width: 10
                                            height: 10
                                            radius: 5
                                            color: "transparent"
                                            border.width: 1.6
                                            border.color: Theme.mutedText
                                        }
                                        Rectangle {
                                            x: 3
                                            y: 14
                                            width: 18
                                            height: 14
                                            radius: 7
                                            color: "transparent"
                                            border.width: 1.6
                                            border.color: Theme.mutedText
                                        }
                                        Rectangle {
                                            // Cuts the body's lower half off.
                                            x: 0
                                            y: 22
                                            width: 24
                                            height: 8
                                            color: row.down ? Theme.surfaceContainerHigh : Theme.card
                                        }
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Label {
                                        Layout.fillWidth: true
                                        text: row.modelData.title
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        color: Theme.onSurface
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontSizeBody
                                        font.weight: Font.DemiBold
                                    }
                                    Label {
                                        objectName: row.modelData.key + "-onderregel"
                                        Layout.fillWidth: true
                                        visible: text !== ""
                                        text: row.modelData.subtitle
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        color: Theme.mutedText
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontSizeCaption
                                    }
                                }
                                Label {
                                    objectName: row.modelData.key + "-op-rekening"
                                    visible: row.modelData.accountSales
                                    text: "\u25A4"
                                    color: Theme.mutedText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 18
                                    ToolTip.visible: accountHover.hovered
                                    ToolTip.text: "Mag op rekening kopen"
                                    HoverHandler {
                                        id: accountHover
                                    }
                                }
                                ToolButton {
                                    objectName: row.modelData.key + "-wijzigen"
                                    Layout.rightMargin: 4
                                    enabled: root.ready && !root.picker.busy
                                    onClicked: root.picker.edit(row.modelData.id)
                                    ToolTip.visible: hovered
                                    ToolTip.text: "Gegevens wijzigen"
                                    contentItem: Label {
                                        text: "\u270E"
                                        color: Theme.primary
                                        opacity: parent.enabled ? 1.0 : 0.4
                                        font.family: Theme.fontFamily
                                        font.pixelSize: 18
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Row {
                anchors.right: parent.right
                spacing: Theme.spacingSmall
                FlatButton {
                    objectName: "klant-ontkoppelen"
                    visible: root.ready && root.picker.showClear
                    enabled: root.ready && !root.picker.busy
                    text: "\u2715  Ontkoppelen"
                    onClicked: root.picker.clearCustomer()
                }
                FlatButton {
                    objectName: "klant-sluiten"
                    enabled: root.ready && !root.picker.busy
                    text: "Sluiten"
                    onClicked: root.picker.close()
                }
            }
        }
    }
}
