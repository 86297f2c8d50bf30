import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Sales

// The bill beside the product grid: context header, error, the bill lines, service mode, the "Totaal" and
// "Invoer" cards, allergens, the mode badges and the multiplier keypad.
Item {
    id: root
    objectName: "pos-order-panel"
    required property PosShellPageState page

    PosOrderPanelModel {
        id: panelVm
        page: root.page
        onLinesChanged: {
            if (root.page)
                root.page.noteReceiptLineCount(panelVm.lineCount)
        }
    }
    Component.onCompleted: {
        root.page._setBillDialogHost(root)
        root.page.noteReceiptLineCount(panelVm.lineCount)
    }

    Connections {
        target: root.page
        function onReceiptScrollToEndRequested() {
            Qt.callLater(lineList.scrollToEnd)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 6

        // Context header.
        Rectangle {
            id: header
            objectName: "order-context-label"
            Layout.fillWidth: true
            implicitHeight: Math.max(headerText.implicitHeight, tableButtons.visible ? tableButtons.implicitHeight : 0) + 16
            color: panelVm.isTableOrder ? Theme.tertiaryContainer : Theme.primaryContainer
            readonly property color onColor: panelVm.isTableOrder ? Theme.onTertiaryContainer : Theme.onPrimaryContainer

            RowLayout {
                anchors.fill: parent
                anchors.margins: 8
                spacing: 4
                ColumnLayout {
                    id: headerText
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "order-context-primary"
                        Layout.fillWidth: true
                        text: panelVm.contextTitle
                        elide: Text.ElideRight
                        color: header.onColor
                        font.family: Theme.fontFamily
                        font.pixelSize: 16
                        font.bold: true
                    }
                    Label {
                        objectName: "order-context-secondary"
                        visible: panelVm.billsText !== ""
                        text: panelVm.billsText + "  \u21C4"
                        color: Theme.primary
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        MouseArea {
                            anchors.fill: parent
                            anchors.margins: -6
                            onClicked: panelVm.switchBill()
                        }
                    }
                    Label {
                        objectName: "order-context-customer-name"
                        Layout.fillWidth: true
                        visible: panelVm.customerName !== ""
                        text: panelVm.customerName
                        elide: Text.ElideRight
                        color: header.onColor
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.italic: true
                    }
                    Label {
                        objectName: "order-context-customer-openitems"
                        Layout.fillWidth: true
                        visible: panelVm.openItemsText !== ""
                        text: panelVm.openItemsText
                        elide: Text.ElideRight
                        color: Theme.error
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                    }
                }
                Row {
                    id: tableButtons
                    visible: panelVm.isTableOrder
                    spacing: 2
                    PosBonKopIcoon {
                        objectName: "table-quick-naam"
                        glyph: "\u270E"
                        label: "Opmerking"
                        onClicked: panelVm.tableNote()
                    }
                    PosBonKopIcoon {
                        objectName: "table-quick-verhuizen"
                        glyph: "\u21C4"
                        label: "Verhuizen"
                        onClicked: panelVm.moveTable()
                    }
                    PosBonKopIcoon {
                        objectName: "table-quick-nieuwe-rekening"
                        glyph: "\u229E"
                        label: "+ Rek"
                        onClicked: panelVm.newBill()
                    }
                }
            }
        }

        // The controller's error message.
        Flickable {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            visible: panelVm.errorText !== ""
            implicitHeight: Math.min(errorLabel.implicitHeight, 220)
            contentHeight: errorLabel.implicitHeight
            clip: true
            Label {
                id: errorLabel
                objectName: "pos-shell-error"
                width: parent.width
                text: panelVm.errorText
                wrapMode: Text.Wrap
                color: Theme.error
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }

        // The bill lines.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                anchors.centerIn: parent
                visible: panelVm.lineCount === 0
                text: "Nog geen artikelen"
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            Flickable {
                id: lineList
                objectName: "order-lines"
                ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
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
                        model: panelVm.lines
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
                            PosOrderLineEntry {
                                width: parent.width
                                line: modelData
                                panel: panelVm
                            }
                        }
                    }
                }
            }
        }

        PosServiceModeSelector {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            controller: panelVm.controller
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            spacing: 8
            PosSummaryCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Totaal"
                subtitle: panelVm.artikelenText
                value: panelVm.totalText
                valueKey: "order-total"
            }
            PosSummaryCard {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Invoer"
                value: panelVm.invoerText
                valueKey: "order-invoer-display"
            }
        }

        PosAllergenIndicator {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            controller: panelVm.controller
        }

        Flow {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            spacing: 6
            visible: panelVm.multiplyMode || panelVm.pendingReturn
            Rectangle {
                objectName: "multiply-mode-indicator"
                visible: panelVm.multiplyMode
                width: multiplyText.implicitWidth + 16
                height: 24
                radius: 12
                color: Theme.successContainer
                Label {
                    id: multiplyText
                    anchors.centerIn: parent
                    text: "Aantal actief"
                    color: Theme.onSuccessContainer
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
            Rectangle {
                objectName: "pending-return-indicator"
                visible: panelVm.pendingReturn
                width: returnText.implicitWidth + 16
                height: 24
                radius: 12
                color: Theme.errorContainer
                border.width: 1
                border.color: Theme.error
                Label {
                    id: returnText
                    anchors.centerIn: parent
                    text: "Retourmodus — tik een artikel op het scherm"
                    color: Theme.onErrorContainer
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
        }

        PosMultiplierKeypadPanel {
            Layout.fillWidth: true
            Layout.preferredHeight: panelVm.keypadHeight(root.height)
            page: root.page
        }
    }
}
