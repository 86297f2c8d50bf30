import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// The card refund notice: a card icon, the title, the amount's text and "OK"; a tap beside it closes it.
Item {
    id: root
    required property PosCardRefundNoticeModel notice

    Rectangle {
        anchors.fill: parent
        color: "#80000000"
        MouseArea {
            objectName: "pin-teruggestort-melding-naast"
            anchors.fill: parent
            onClicked: root.notice.sluit()
        }
    }

    Rectangle {
        objectName: "pin-teruggestort-melding"
        width: Math.min(440, root.width - 48)
        height: column.implicitHeight + 48
        anchors.centerIn: parent
        radius: 16
        color: Theme.card
        // Taps on the card stay on the card.
        MouseArea {
            anchors.fill: parent
        }

        ColumnLayout {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 16
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: Theme.primaryContainer
                    // A payment card: a rounded body with its stripe.
                    Rectangle {
                        anchors.centerIn: parent
                        width: 24
                        height: 17
                        radius: 3
                        color: "transparent"
                        border.width: 2
                        border.color: Theme.onPrimaryContainer
                        Rectangle {
                            x: 0
                            y: 4
                            width: parent.width
                            height: 3
                            color: Theme.onPrimaryContainer
                        }
                    }
                }
                Label {
                    objectName: "pin-teruggestort-melding-titel"
                    Layout.fillWidth: true
                    text: root.notice.titel
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeTitle
                    font.weight: Font.DemiBold
                    wrapMode: Text.WordWrap
                }
            }
            Label {
                objectName: "pin-teruggestort-melding-tekst"
                Layout.fillWidth: true
                text: root.notice.tekst
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                wrapMode: Text.WordWrap
            }
            PrimaryButton {
                objectName: "pin-teruggestort-melding-ok"
                Layout.alignment: Qt.AlignRight
                Layout.minimumWidth: 96
                text: root.notice.okTekst
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                onClicked: root.notice.sluit()
            }
        }
    }
}
