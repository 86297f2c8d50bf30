import QtQuick
import Venquil.CustomerDisplay
import Venquil.Theme

// The card-payment wait, centred: a card symbol, the amount, "Betaal op de pinautomaat" and, for a part
// payment, the total it is part of.
Item {
    id: wacht
    objectName: "klantendisplay-wacht-op-pin"
    required property KlantendisplayAppState appState
    property real schaal: 1
    property bool breed: false
    readonly property real icoon: breed ? 96 : 56

    Column {
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: wacht.breed ? 16 : 8

        // A credit card: rounded body with a magnetic stripe, in the primary colour.
        Rectangle {
            objectName: "klantendisplay-pin-icoon"
            anchors.horizontalCenter: parent.horizontalCenter
            width: wacht.icoon * 1.4
            height: wacht.icoon
            radius: wacht.icoon / 8
            color: Theme.primary
            Rectangle {
                y: parent.height * 0.22
                width: parent.width
                height: parent.height * 0.18
                color: Theme.onPrimary
                opacity: 0.85
            }
            Rectangle {
                x: parent.width * 0.12
                y: parent.height * 0.58
                width: parent.width * 0.22
                height: parent.height * 0.2
                radius: 3
                color: Theme.onPrimary
                opacity: 0.6
            }
        }
        Text {
            objectName: "klantendisplay-wacht-bedrag"
            width: parent.width
            height: (wacht.breed ? 110 : 64) * wacht.schaal
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: wacht.appState.wachtOpPinTekst
            font.pixelSize: (wacht.breed ? 96 : 56) * wacht.schaal
            font.weight: Font.ExtraBold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
            color: Theme.onSurface
        }
        Text {
            objectName: "klantendisplay-wacht-tekst"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: wacht.appState.pinautomaatTekst
            font.pixelSize: (wacht.breed ? 28 : 18) * wacht.schaal
            color: Theme.onSurface
        }
        Text {
            objectName: "klantendisplay-wacht-deel"
            width: parent.width
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            text: wacht.appState.deelVanTekst
            font.pixelSize: (wacht.breed ? 20 : 14) * wacht.schaal
            color: Theme.mutedText
        }
    }
}
