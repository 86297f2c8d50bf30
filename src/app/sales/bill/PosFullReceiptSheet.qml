import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Sales

// The whole current bill in a sheet from the bottom, shown while `page.volledigeBonOpen`. It follows the
// sales state live; opened on a narrow screen every line has an action row and can be expanded into its
// quick actions. Dismissed by dragging it down or tapping outside it.
Item {
    id: root
    objectName: "full-receipt-sheet"
    required property PosShellPageState page

    PosFullReceiptSheetModel {
        id: sheetVm
        page: root.page
        onScrollToEndRequested: Qt.callLater(lineList.scrollToEnd)
    }

    function follow() {
        if (root.page.volledigeBonOpen)
            sheet.open()
        else
            sheet.close()
    }
    Component.onCompleted: follow()
    Component.onDestruction: {
        if (root.page)
            root.page._sluitVolledigeBon()
    }
    Connections {
        target: root.page
        function onVolledigeBonChanged() {
            root.follow()
        }
    }

    Popup {
        id: sheet
        objectName: "full-receipt-sheet-popup"
        parent: T.Overlay.overlay
        readonly property real screenHeight: parent ? parent.height : 0
        property real fraction: 0.9
        property real dragStart: 0.9

        modal: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        x: 0
        width: parent ? parent.width : 0
        height: screenHeight * fraction
        y: screenHeight - height
        padding: 0

        onAboutToShow: {
            fraction = 0.9
            sheetVm.begin(parent ? parent.width : 0)
        }
        onClosed: {
            sheetVm.end()
            if (root.page)
                root.page._sluitVolledigeBon()
        }

        T.Overlay.modal: Rectangle {
            color: Theme.shadow
        }
        background: Rectangle {
            color: Theme.surface
            radius: 16
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 16
                color: Theme.surface
            }
        }

        contentItem: ColumnLayout {
            spacing: 0

            // Drag handle.
            Item {
                objectName: "full-receipt-sheet-handle"
                Layout.fillWidth: true
                implicitHeight: 24
                Rectangle {
                    anchors.centerIn: parent
                    width: 36
                    height: 4
                    radius: 2
                    color: Theme.outline
                }
                DragHandler {
                    target: null
                    yAxis.enabled: true
                    xAxis.enabled: false
                    onActiveChanged: {
                        if (active) {
                            sheet.dragStart = sheet.fraction
                            return
                        }
                        const settled = PosBillLooks.sheetSettledFraction(sheet.fraction)
                        if (settled < 0)
                            sheet.close()
                        else
                            sheet.fraction = settled
                    }
                    onTranslationChanged: {
                        if (active)
                            sheet.fraction = PosBillLooks.sheetFractionAfterDrag(sheet.dragStart,
                                                                                  translation.y, sheet.screenHeight)
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 8
                Label {
                    objectName: "bonsheet-titel"
                    Layout.fillWidth: true
                    text: "Bon"
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 20
                    font.bold: true
                }
                Label {
                    objectName: "bonsheet-regels"
                    text: sheetVm.lineCountText
                    color: Theme.mutedText
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.divider
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Label {
                    anchors.centerIn: parent
                    visible: sheetVm.lineCount === 0
                    text: "Nog geen artikelen"
                    color: Theme.mutedText
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
                Flickable {
                    id: lineList
                    objectName: "bonsheet-lines"
                    anchors.fill: parent
                    clip: true
                    contentHeight: lineColumn.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    function scrollToEnd() {
                        scrollAnimation.to = Math.max(0, contentHeight - height)
                        scrollAnimation.restart()
                    }
                    NumberAnimation {
                        id: scrollAnimation
                        target: lineList
                        property: "contentY"
                        duration: 200
                        easing.type: Easing.OutCubic
                    }
                    Column {
                        id: lineColumn
                        width: lineList.width
                        Repeater {
                            model: sheetVm.lines
                            delegate: Column {
                                required property var modelData
                                required property int index
                                width: lineColumn.width
                                Rectangle {
                                    width: parent.width
                                    height: 1
                                    color: Theme.divider
                                    visible: index > 0
                                }
                                PosFullReceiptLine {
                                    width: parent.width
                                    line: modelData
                                    sheetModel: sheetVm
                                    dialogContext: lineList
                                }
                            }
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.divider
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 12
                Layout.bottomMargin: 16
                Label {
                    Layout.fillWidth: true
                    text: "Totaal"
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 20
                    font.bold: true
                }
                Label {
                    objectName: "bonsheet-totaal"
                    text: sheetVm.totalText
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 20
                    font.bold: true
                }
            }
        }
    }
}
