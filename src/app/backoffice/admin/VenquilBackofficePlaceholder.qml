import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A back-office target whose page is not there yet: its name, "Nog niet beschikbaar" and a way back to
// the till.
Item {
    id: root
    property string title: ""
    signal backToTill()

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: 16

        Label {
            objectName: "backoffice-page-title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.title
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeHeadline
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Label {
            objectName: "backoffice-page-unavailable"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Nog niet beschikbaar"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.mutedText
        }
        Button {
            id: back
            objectName: "backoffice-back-to-till"
            anchors.horizontalCenter: parent.horizontalCenter
            focusPolicy: Qt.NoFocus
            text: "Terug naar kassa"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            onClicked: root.backToTill()
            background: Rectangle {
                implicitWidth: 200
                implicitHeight: 48
                radius: 10
                color: back.down ? Qt.darker(Theme.primary, 1.1) : Theme.primary
            }
            contentItem: Label {
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: back.text
                font: back.font
                color: Theme.onPrimary
            }
        }
    }
}
