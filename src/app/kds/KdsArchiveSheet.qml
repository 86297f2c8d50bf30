import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Kds

// The archive sheet: a sheet from the bottom edge with a drag handle listing the most recently finished
// tickets; every button acts once and closes the sheet, a tap outside or a drag down closes it.
Item {
    id: sheet
    objectName: "kds-archive-sheet"
    required property KdsArchiveModel archive
    visible: archive.open

    Rectangle {
        objectName: "kds-archive-scrim"
        anchors.fill: parent
        color: "black"
        opacity: 0.4
        MouseArea {
            anchors.fill: parent
            onClicked: sheet.archive.close()
        }
    }

    Rectangle {
        id: panel
        objectName: "kds-archive-panel"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Math.min(content.implicitHeight, sheet.height * 0.85)
        radius: 16
        color: Theme.surface
        // Swallows taps on the sheet itself.
        MouseArea {
            anchors.fill: parent
        }

        ColumnLayout {
            id: content
            anchors.fill: parent
            spacing: 0

            // The drag handle: a drag down closes the sheet.
            Item {
                objectName: "kds-archive-handle"
                Layout.fillWidth: true
                implicitHeight: 28
                Rectangle {
                    anchors.centerIn: parent
                    width: 40
                    height: 4
                    radius: 2
                    color: Theme.outline
                }
                MouseArea {
                    property real startY: 0
                    anchors.fill: parent
                    onPressed: mouse => startY = mouse.y
                    onReleased: mouse => {
                        if (mouse.y - startY > 40)
                            sheet.archive.close()
                    }
                }
            }
            Label {
                objectName: "kds-archive-title"
                readonly property real marge: sheet.archive.rijIndeling(panel.width, 0, 0).marge
                Layout.fillWidth: true
                Layout.leftMargin: marge
                Layout.rightMargin: marge
                Layout.bottomMargin: 8
                wrapMode: Text.Wrap
                text: sheet.archive.title
                font.pixelSize: 18
                font.bold: true
                color: Theme.onSurface
            }
            ListView {
                id: list
                objectName: "kds-archive-list"
                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitHeight: contentHeight
                clip: true
                model: sheet.archive.rows
                boundsBehavior: Flickable.StopAtBounds
                delegate: Item {
                    id: row
                    required property var modelData
                    objectName: "kds-archive-row-" + modelData.orderId
                    width: list.width
                    // Where the buttons go at this width (beside the text, or under it, each the full width).
                    readonly property var indeling: sheet.archive.rijIndeling(
                        width, tekst.implicitWidth,
                        serveButton.implicitWidth * (serveButton.visible ? 1 : 0) + 8 + backButton.implicitWidth)
                    readonly property bool onder: indeling.knoppenOnder
                    readonly property real marge: indeling.marge
                    implicitHeight: onder ? Math.max(icoon.implicitHeight, tekst.implicitHeight) + 24 + 8 + knoppen.height
                                          : 68

                    Label {
                        id: icoon
                        x: row.marge
                        y: row.onder ? 12 : (row.height - height) / 2
                        width: 32
                        horizontalAlignment: Text.AlignHCenter
                        text: row.modelData.served ? "\u2615" : "\u2713"
                        font.pixelSize: 24
                        color: row.modelData.served ? Theme.mutedText : "#2E7D32"
                    }
                    ColumnLayout {
                        id: tekst
                        x: row.marge + 48
                        y: row.onder ? 12 : (row.height - height) / 2
                        width: row.indeling.tekstBreedte
                        spacing: 2
                        // The title's parts, on more lines when the row is narrow.
                        Flow {
                            id: titelDelen
                            Layout.fillWidth: true
                            spacing: 6
                            Label {
                                visible: row.modelData.tableRef !== ""
                                text: "\u25A6"
                                font.pixelSize: 18
                                color: Theme.onSurface
                            }
                            Label {
                                objectName: "kds-archive-table-" + row.modelData.orderId
                                visible: row.modelData.tableRef !== ""
                                text: row.modelData.tableRef
                                font.bold: true
                                font.pixelSize: 16
                                color: Theme.onSurface
                            }
                            Label {
                                objectName: "kds-archive-number-" + row.modelData.orderId
                                visible: row.modelData.orderNumber !== ""
                                width: Math.min(implicitWidth, titelDelen.width)
                                text: row.modelData.orderNumber
                                elide: Text.ElideRight
                                font.bold: true
                                font.pixelSize: 16
                                color: Theme.onSurface
                            }
                            Label {
                                objectName: "kds-archive-source-" + row.modelData.orderId
                                visible: row.modelData.sourceRef !== ""
                                width: Math.min(implicitWidth, titelDelen.width)
                                text: row.modelData.sourceRef
                                elide: Text.ElideRight
                                font.bold: true
                                font.pixelSize: 16
                                color: Theme.onSurface
                            }
                            Row {
                                visible: row.modelData.customerRef !== ""
                                spacing: 6
                                Label {
                                    id: klantIcoon
                                    text: "\u263A"
                                    font.pixelSize: 16
                                    color: Theme.onSurface
                                }
                                Label {
                                    objectName: "kds-archive-customer-" + row.modelData.orderId
                                    width: Math.min(implicitWidth, 240, titelDelen.width - klantIcoon.width - 6)
                                    text: row.modelData.customerRef
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.weight: Font.DemiBold
                                    font.pixelSize: 16
                                    color: Theme.onSurface
                                }
                            }
                        }
                        Label {
                            objectName: "kds-archive-subtitle-" + row.modelData.orderId
                            Layout.fillWidth: true
                            text: row.modelData.subtitle
                            wrapMode: Text.Wrap
                            font.pixelSize: 14
                            color: Theme.mutedText
                        }
                    }
                    // Beside the text, or under the icon and the text with each button the full width.
                    Flow {
                        id: knoppen
                        readonly property real volleBreedte: row.width - 2 * row.marge
                        x: row.onder ? row.marge : row.width - row.marge - width
                        y: row.onder ? Math.max(icoon.height, tekst.height) + 12 + 8 : (row.height - height) / 2
                        width: row.onder ? volleBreedte
                                         : serveButton.implicitWidth * (serveButton.visible ? 1 : 0)
                                           + (serveButton.visible ? spacing : 0) + backButton.implicitWidth
                        spacing: 8
                        Button {
                            id: serveButton
                            objectName: "kds-archive-serve-" + row.modelData.orderId
                            visible: row.modelData.showServe
                            width: row.onder ? knoppen.volleBreedte : implicitWidth
                            text: "\u2615  " + sheet.archive.serveLabel
                            font.pixelSize: 15
                            font.bold: true
                            contentItem: Label {
                                text: serveButton.text
                                font: serveButton.font
                                color: "white"
                                wrapMode: Text.Wrap
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                implicitHeight: 44
                                implicitWidth: 120
                                radius: 22
                                color: serveButton.down ? Qt.darker("#2E7D32", 1.15) : "#2E7D32"
                            }
                            onClicked: sheet.archive.serve(row.modelData.orderId)
                        }
                        Button {
                            id: backButton
                            objectName: "kds-archive-back-" + row.modelData.orderId
                            width: row.onder ? knoppen.volleBreedte : implicitWidth
                            text: "\u21B6  " + row.modelData.backLabel
                            font.pixelSize: 15
                            contentItem: Label {
                                text: backButton.text
                                font: backButton.font
                                color: Theme.onSecondaryContainer
                                wrapMode: Text.Wrap
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                implicitHeight: 44
                                implicitWidth: 120
                                radius: 22
                                color: backButton.down ? Qt.darker(Theme.secondaryContainer, 1.1)
                                                       : Theme.secondaryContainer
                            }
                            onClicked: sheet.archive.back(row.modelData.orderId)
                        }
                    }
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.leftMargin: row.marge
                        anchors.rightMargin: row.marge
                        height: 1
                        color: Theme.divider
                    }
                }
            }
            Item {
                implicitHeight: 16
            }
        }
    }
}
