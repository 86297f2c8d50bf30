import QtQuick
import Venquil.CustomerDisplay
import Venquil.Theme

// The payment result, centred: "Betaald", the total, the method and, when above 0, the change.
Item {
    id: resultaat
    objectName: "klantendisplay-resultaat"
    required property KlantendisplayAppState appState
    property real schaal: 1
    property real marge: 16
    readonly property real maat: appState.breed ? 1.6 : 1

    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * resultaat.marge
        spacing: 8 * resultaat.maat

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: resultaat.appState.betaaldLabel
            font.pixelSize: Theme.fontSizeTitle * resultaat.maat * resultaat.schaal
            color: Theme.mutedText
        }
        Text {
            objectName: "klantendisplay-resultaat-totaal"
            width: parent.width
            height: 72 * resultaat.maat * resultaat.schaal
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: resultaat.appState.resultaatTotaalTekst
            font.pixelSize: 64 * resultaat.maat * resultaat.schaal
            font.weight: Font.ExtraBold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
            color: Theme.onSurface
        }
        Text {
            objectName: "klantendisplay-resultaat-betaalwijze"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: resultaat.appState.resultaatBetaalwijze
            font.pixelSize: Theme.fontSizeSubtitle * resultaat.maat * resultaat.schaal
            color: Theme.onSurface
        }
        Item { width: 1; height: 8 * resultaat.maat; visible: wisselgeld.visible }
        Text {
            objectName: "klantendisplay-resultaat-wisselgeld-label"
            width: parent.width
            visible: wisselgeld.visible
            horizontalAlignment: Text.AlignHCenter
            text: resultaat.appState.wisselgeldLabel
            font.pixelSize: Theme.fontSizeCaption * resultaat.maat * resultaat.schaal
            color: Theme.mutedText
        }
        Text {
            id: wisselgeld
            objectName: "klantendisplay-resultaat-wisselgeld"
            width: parent.width
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            text: resultaat.appState.wisselgeldTekst
            font.pixelSize: 36 * resultaat.maat * resultaat.schaal
            font.weight: Font.Bold
            color: Theme.onSurface
        }
    }
}
