import QtQuick
import Venquil.CustomerDisplay
import Venquil.Theme

// The highlighted article on a compact screen: a strip with a square photo, the name, the price and the
// allergens, each on one line.
Item {
    id: strook
    objectName: "klantendisplay-uitgelicht-strook"
    required property KlantendisplayAppState appState
    property real schaal: 1
    property real marge: 16
    height: 72 * schaal + marge

    Image {
        id: foto
        objectName: "klantendisplay-strook-foto"
        x: strook.marge
        anchors.verticalCenter: parent.verticalCenter
        width: 72 * strook.schaal
        height: width
        source: strook.appState.uitgelichtFoto
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        clip: true
        visible: status === Image.Ready
    }
    Column {
        anchors.left: foto.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: strook.marge
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "klantendisplay-strook-naam"
            width: parent.width
            text: strook.appState.uitgelichtNaam
            elide: Text.ElideRight
            font.pixelSize: Theme.fontSizeSubtitle * strook.schaal
            font.weight: Font.Bold
            color: Theme.onSurface
        }
        Text {
            objectName: "klantendisplay-strook-prijs"
            width: parent.width
            text: strook.appState.uitgelichtPrijs
            elide: Text.ElideRight
            font.pixelSize: Theme.fontSizeSubtitle * strook.schaal
            font.weight: Font.ExtraBold
            color: Theme.onSurface
        }
        Text {
            objectName: "klantendisplay-strook-bevat"
            width: parent.width
            visible: text.length > 0
            text: strook.appState.uitgelichtBevat
            elide: Text.ElideRight
            font.pixelSize: Theme.fontSizeCaption * strook.schaal
            color: Theme.mutedText
        }
    }
}
