import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// The compact layout's band of an active table order: the table's label and, while the state is not busy,
// "Bewaar", which puts the table order aside.
Item {
    id: root
    objectName: "compact-table-bar"
    required property PosShellPageState page

    PosCompactBillModel {
        id: bill
        page: root.page
    }

    implicitHeight: 48

    Rectangle {
        objectName: "compacte-tafelbalk"
        anchors.fill: parent
        color: Theme.tertiaryContainer
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        spacing: 8
        Label {
            text: "\u22A4"
            color: Theme.onTertiaryContainer
            font.family: Theme.fontFamily
            font.pixelSize: 20
        }
        Label {
            objectName: "compacte-tafelbalk-label"
            Layout.fillWidth: true
            text: bill.tableBarText
            elide: Text.ElideRight
            color: Theme.onTertiaryContainer
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.bold: true
        }
        Button {
            id: saveButton
            objectName: "compacte-tafelbalk-bewaren"
            visible: bill.canSave
            focusPolicy: Qt.NoFocus
            implicitHeight: 34
            leftPadding: 10
            rightPadding: 10
            onClicked: bill.save()
            background: Rectangle {
                radius: 8
                color: saveButton.pressed ? Theme.surfaceContainerHigh : "transparent"
                border.width: 1
                border.color: Theme.onTertiaryContainer
            }
            contentItem: Label {
                verticalAlignment: Text.AlignVCenter
                text: "\u2690  Bewaar"
                color: Theme.onTertiaryContainer
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
    }
}
