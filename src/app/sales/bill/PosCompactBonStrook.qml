import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// The compact layout's strip under the products: the last two bill lines and the total; a tap opens the full
// receipt sheet (not while the bill is empty). The sheet itself lives here, over the whole window.
Rectangle {
    id: root
    objectName: "compact-bon-strook"
    required property PosShellPageState page

    PosCompactBillModel {
        id: bill
        page: root.page
    }
    Component.onCompleted: root.page._setBillDialogHost(root)

    implicitHeight: content.implicitHeight + 16
    color: Theme.surfaceContainerLow
    border.width: 1
    border.color: Theme.outlineVariant
    radius: 10

    // The whole strip is the tap target.
    MouseArea {
        objectName: "compacte-bonstrook"
        anchors.fill: parent
        enabled: !bill.isEmpty
        onClicked: bill.openReceipt()
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8
        spacing: 4

        Label {
            visible: bill.isEmpty
            text: "Nog niets aangeslagen"
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        Repeater {
            model: bill.lastLines
            delegate: RowLayout {
                required property var modelData
                required property int index
                objectName: "compacte-bonstrook-regel-" + index
                Layout.fillWidth: true
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    text: modelData.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.mutedText
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
                Label {
                    text: modelData.totalText
                    color: Theme.mutedText
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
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
            spacing: 8
            Label {
                objectName: "compacte-bonstrook-label"
                Layout.fillWidth: true
                text: bill.summaryLabel
                elide: Text.ElideRight
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "compacte-bonstrook-totaal"
                text: bill.totalText
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.bold: true
            }
            Label {
                objectName: "compacte-bonstrook-pijl"
                text: "\u25B2"
                color: bill.isEmpty ? Theme.outline : Theme.primary
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
        }
    }

    PosFullReceiptSheet {
        page: root.page
    }
}
