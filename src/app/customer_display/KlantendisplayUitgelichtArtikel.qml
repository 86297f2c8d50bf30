import QtQuick
import Venquil.CustomerDisplay
import Venquil.Theme

// The highlighted article on a wide screen: the photo in all free height (aspect kept), below it the name
// (two lines at most), the price and the allergens.
Item {
    id: artikel
    objectName: "klantendisplay-uitgelicht"
    required property KlantendisplayAppState appState
    property real schaal: 1
    property real marge: 32

    Column {
        id: onder
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: artikel.marge
        spacing: 6
        Text {
            objectName: "klantendisplay-uitgelicht-naam"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: artikel.appState.uitgelichtNaam
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: Theme.fontSizeTitle * 1.3 * artikel.schaal
            font.weight: Font.Bold
            color: Theme.onSurface
        }
        Text {
            objectName: "klantendisplay-uitgelicht-prijs"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: artikel.appState.uitgelichtPrijs
            font.pixelSize: Theme.fontSizeTitle * 1.6 * artikel.schaal
            font.weight: Font.ExtraBold
            color: Theme.onSurface
        }
        Text {
            objectName: "klantendisplay-uitgelicht-bevat"
            width: parent.width
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: artikel.appState.uitgelichtBevat
            font.pixelSize: Theme.fontSizeBody * artikel.schaal
            color: Theme.mutedText
        }
    }
    Image {
        objectName: "klantendisplay-uitgelicht-foto"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: onder.top
        anchors.margins: artikel.marge
        source: artikel.appState.uitgelichtFoto
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        visible: status === Image.Ready
    }
}
