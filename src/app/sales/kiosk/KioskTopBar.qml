import QtQuick
import QtQuick.Controls
import Venquil.Theme
import Venquil.Sales

// The kiosk's top bar: logo, business name and the discreet staff button.
Rectangle {
    id: root
    objectName: "kiosk-top-bar"
    required property PosShellPageState page
    implicitHeight: bar.barHeight
    color: Theme.background

    PosKioskTopBarModel {
        id: bar
        page: root.page
    }

    Row {
        anchors.left: parent.left
        anchors.right: staff.left
        anchors.leftMargin: 20
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Item {
            width: 32
            height: 32
            anchors.verticalCenter: parent.verticalCenter
            Image {
                id: logo
                objectName: "kiosk-top-bar-logo"
                anchors.fill: parent
                source: bar.logoSource
                fillMode: Image.PreserveAspectFit
                visible: bar.hasLogo && status === Image.Ready
            }
            Text {
                objectName: "kiosk-top-bar-storefront"
                anchors.centerIn: parent
                visible: !logo.visible
                text: bar.storefrontIcon
                color: bar.accent
                font.pixelSize: 28
            }
        }
        Text {
            objectName: "kiosk-top-bar-name"
            width: parent.width - 44
            anchors.verticalCenter: parent.verticalCenter
            text: bar.businessName
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 24
            font.weight: Font.Black
            font.letterSpacing: -0.4
        }
    }

    // The lock: shackle over a body, in the muted text colour at 45 %.
    AbstractButton {
        id: staff
        objectName: "kiosk-staff-button"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        opacity: 0.45
        ToolTip.visible: hovered
        ToolTip.text: bar.staffTooltip
        onClicked: bar.staffTapped()
        contentItem: Item {
            Rectangle {
                x: (parent.width - 12) / 2
                y: (parent.height - 20) / 2
                width: 12
                height: 11
                radius: 6
                color: "transparent"
                border.width: 2
                border.color: Theme.mutedText
            }
            Rectangle {
                x: (parent.width - 16) / 2
                y: (parent.height - 20) / 2 + 8
                width: 16
                height: 12
                radius: 2
                color: Theme.mutedText
            }
        }
        background: Item {}
    }
}
