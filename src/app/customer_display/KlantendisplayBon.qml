import QtQuick
import Venquil.CustomerDisplay
import Venquil.Theme

// The scrolling list of lines, oldest at the top; when lines are added it jumps to the newest one.
ListView {
    id: bon
    objectName: "klantendisplay-regels"
    required property KlantendisplayAppState appState
    property real schaal: 1
    property int vorigAantal: 0
    readonly property real aantalBreedte: (appState.breed ? 44 : 28) * schaal

    clip: true
    spacing: 6
    boundsBehavior: Flickable.StopAtBounds
    model: appState.regels

    onCountChanged: {
        if (count > vorigAantal)
            Qt.callLater(bon.positionViewAtEnd)
        vorigAantal = count
    }

    delegate: Column {
        id: regel
        objectName: "klantendisplay-regel-" + index
        required property var modelData
        required property int index
        width: ListView.view.width
        spacing: 2

        Row {
            width: parent.width
            spacing: 0
            Text {
                objectName: "klantendisplay-regel-aantal-" + regel.index
                width: bon.aantalBreedte
                text: regel.modelData.aantal
                font.pixelSize: Theme.fontSizeBody * bon.schaal
                color: Theme.onSurface
            }
            Text {
                objectName: "klantendisplay-regel-naam-" + regel.index
                width: parent.width - bon.aantalBreedte - bedrag.width - 8
                text: regel.modelData.naam
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontSizeBody * bon.schaal
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Item { width: 8; height: 1 }
            Text {
                id: bedrag
                objectName: "klantendisplay-regel-bedrag-" + regel.index
                text: regel.modelData.bedrag
                font.pixelSize: Theme.fontSizeBody * bon.schaal
                font.weight: Font.Bold
                color: Theme.onSurface
            }
        }
        Text {
            objectName: "klantendisplay-regel-label-" + regel.index
            visible: text.length > 0
            x: bon.aantalBreedte
            text: regel.modelData.label
            font.pixelSize: Theme.fontSizeCaption * bon.schaal
            color: Theme.mutedText
        }
        Repeater {
            model: regel.modelData.onder
            delegate: Item {
                required property var modelData
                x: bon.aantalBreedte
                width: regel.width - bon.aantalBreedte
                height: onderTekst.implicitHeight
                Text {
                    id: onderTekst
                    width: parent.width - onderBedrag.width - 8
                    text: parent.modelData.tekst
                    elide: Text.ElideRight
                    font.pixelSize: Theme.fontSizeCaption * bon.schaal
                    color: Theme.mutedText
                }
                Text {
                    id: onderBedrag
                    anchors.right: parent.right
                    text: parent.modelData.bedrag
                    font.pixelSize: Theme.fontSizeCaption * bon.schaal
                    color: Theme.mutedText
                }
            }
        }
    }
}
