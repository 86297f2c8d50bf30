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
    // A wide display is read from further away: larger type than the compact one's.
    readonly property real regelGrootte: (appState.breed ? 20 : Theme.fontSizeBody) * schaal
    readonly property real onderGrootte: (appState.breed ? 15 : Theme.fontSizeCaption) * schaal

    clip: true
    FontMetrics { id: regelMaat; font.pixelSize: bon.regelGrootte }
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
                height: regelMaat.height
                verticalAlignment: Text.AlignVCenter
                rightPadding: 4
                text: regel.modelData.aantal
                // "1.5 x" shrinks to its column rather than running into the name.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
                font.pixelSize: bon.regelGrootte
                color: Theme.onSurface
            }
            Text {
                objectName: "klantendisplay-regel-naam-" + regel.index
                width: parent.width - bon.aantalBreedte - bedrag.width - 8
                text: regel.modelData.naam
                wrapMode: Text.Wrap
                font.pixelSize: bon.regelGrootte
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Item { width: 8; height: 1 }
            Text {
                id: bedrag
                objectName: "klantendisplay-regel-bedrag-" + regel.index
                text: regel.modelData.bedrag
                font.pixelSize: bon.regelGrootte
                font.weight: Font.Bold
                color: Theme.onSurface
            }
        }
        Text {
            objectName: "klantendisplay-regel-label-" + regel.index
            visible: text.length > 0
            x: bon.aantalBreedte
            text: regel.modelData.label
            font.pixelSize: bon.onderGrootte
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
                    font.pixelSize: bon.onderGrootte
                    color: Theme.mutedText
                }
                Text {
                    id: onderBedrag
                    anchors.right: parent.right
                    text: parent.modelData.bedrag
                    font.pixelSize: bon.onderGrootte
                    color: Theme.mutedText
                }
            }
        }
    }
}
