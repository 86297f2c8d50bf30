import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Sales

// The print management sheet: a bottom sheet over the page with the recent print jobs. Every rule and text
// is the model's; the sheet shows the model and hands the buttons to it.
Popup {
    id: sheet
    required property PosShellPageState page
    required property PosPageDialogs dialogs
    readonly property PrintManagementModel model: PrintManagementModel {
        page: sheet.page
    }

    parent: T.Overlay.overlay
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, 960) : 960
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    height: Math.min(implicitHeight, parent ? parent.height * 0.92 : implicitHeight)
    padding: 0
    visible: true
    onClosed: sheet.dialogs.closePrintManagement()

    background: Rectangle {
        color: Theme.surface
        radius: 20
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 20
            color: Theme.surface
        }
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    contentItem: ColumnLayout {
        objectName: "print-management-sheet"
        spacing: 0

        // Drag handle: pulled down far enough, the sheet closes.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 24
            Rectangle {
                anchors.centerIn: parent
                width: 36
                height: 4
                radius: 2
                color: Theme.outlineVariant
            }
            DragHandler {
                target: null
                yAxis.enabled: true
                xAxis.enabled: false
                onActiveChanged: {
                    if (!active && translation.y > 60)
                        sheet.close()
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingLarge
            Layout.rightMargin: Theme.spacing
            Layout.bottomMargin: Theme.spacingSmall
            spacing: Theme.spacingSmall
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "print-management-title"
                    text: sheet.model.title
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeTitle
                    font.weight: Font.DemiBold
                }
                Label {
                    objectName: "print-management-counts"
                    visible: text !== ""
                    text: sheet.model.countLine
                    color: Theme.error
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                }
            }
            Item {
                Layout.fillWidth: true
            }
            Button {
                id: clearButton
                objectName: "print-buffer-clear"
                visible: sheet.model.showBufferClear
                flat: true
                text: sheet.model.icons.bufferClearIcon + "  " + sheet.model.bufferClearLabel
                implicitHeight: Theme.controlHeight
                contentItem: Label {
                    text: clearButton.text
                    color: Theme.error
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.DemiBold
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: Theme.radius
                    color: clearButton.down ? Theme.errorContainer : "transparent"
                }
                onClicked: sheet.model.clearBuffer()
            }
            FlatButton {
                objectName: "print-management-toggle"
                text: sheet.model.toggleLabel
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                onClicked: sheet.model.toggleToonAlles()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.divider
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: (sheet.parent ? sheet.parent.height : 720) * 0.55

            Column {
                objectName: "print-management-empty"
                anchors.centerIn: parent
                visible: sheet.model.rowCount === 0
                spacing: Theme.spacingSmall
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: sheet.model.icons.emptyIcon
                    color: Theme.primary
                    font.family: Theme.fontFamily
                    font.pixelSize: 36
                }
                Label {
                    objectName: "print-management-empty-text"
                    text: sheet.model.emptyText
                    color: Theme.mutedText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                }
            }

            ListView {
                objectName: "print-management-list"
                anchors.fill: parent
                anchors.margins: Theme.spacing
                visible: sheet.model.rowCount > 0
                clip: true
                spacing: 6
                model: sheet.model.rows
                delegate: Rectangle {
                    id: row
                    required property var modelData
                    objectName: "print-journal-row-" + modelData.documentId
                    width: ListView.view.width
                    height: Math.max(64, rowContent.implicitHeight + 20)
                    radius: Theme.radius
                    color: Theme.card
                    border.width: 1
                    border.color: Theme.outlineVariant

                    RowLayout {
                        id: rowContent
                        anchors.fill: parent
                        anchors.leftMargin: Theme.spacing
                        anchors.rightMargin: Theme.spacingSmall
                        spacing: Theme.spacing
                        Label {
                            text: row.modelData.statusIcon
                            color: row.modelData.statusTone === "error" ? Theme.error
                                 : row.modelData.statusTone === "tertiary" ? Theme.tertiary : Theme.primary
                            font.family: Theme.fontFamily
                            font.pixelSize: 22
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: row.modelData.typeLabel
                                color: Theme.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: row.modelData.detailText
                                color: Theme.mutedText
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeCaption
                                elide: Text.ElideRight
                            }
                            Label {
                                objectName: "print-journal-error-" + row.modelData.documentId
                                Layout.fillWidth: true
                                visible: text !== ""
                                text: row.modelData.errorText
                                color: Theme.error
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeCaption
                                wrapMode: Text.WordWrap
                            }
                        }
                        Button {
                            id: printButton
                            objectName: row.modelData.printKey
                            visible: row.modelData.showPrint
                            enabled: !sheet.model.busy
                            flat: true
                            text: sheet.model.icons.printIcon
                            implicitWidth: 48
                            implicitHeight: 48
                            ToolTip.visible: hovered
                            ToolTip.text: row.modelData.printTooltip
                            contentItem: Label {
                                text: printButton.text
                                color: Theme.primary
                                font.family: Theme.fontFamily
                                font.pixelSize: 22
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                opacity: printButton.enabled ? 1 : 0.4
                            }
                            background: Rectangle {
                                radius: 24
                                color: printButton.down ? Theme.primaryContainer : "transparent"
                            }
                            onClicked: sheet.model.reprint(row.modelData.documentId)
                        }
                        Button {
                            id: deleteButton
                            objectName: row.modelData.deleteKey
                            visible: sheet.model.canManageDevices
                            enabled: !sheet.model.busy
                            flat: true
                            text: sheet.model.icons.deleteIcon
                            implicitWidth: 48
                            implicitHeight: 48
                            ToolTip.visible: hovered
                            ToolTip.text: sheet.model.deleteTooltip
                            contentItem: Label {
                                text: deleteButton.text
                                color: Theme.mutedText
                                font.family: Theme.fontFamily
                                font.pixelSize: 20
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                opacity: deleteButton.enabled ? 1 : 0.4
                            }
                            background: Rectangle {
                                radius: 24
                                color: deleteButton.down ? Theme.surfaceContainerHigh : "transparent"
                            }
                            onClicked: sheet.model.remove(row.modelData.documentId)
                        }
                    }
                }
            }
        }
    }
}
