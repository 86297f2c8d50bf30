import QtQuick
import Venquil.CustomerDisplay
import Venquil.Theme

// The receipt side: the payment result, or the company name (wide only), the lines or "Welkom", a divider
// and the total row.
Item {
    id: kant
    objectName: "klantendisplay-bonkant"
    required property KlantendisplayAppState appState
    property real schaal: 1
    property real marge: 16
    readonly property bool breed: appState.breed

    KlantendisplayResultaat {
        anchors.fill: parent
        visible: kant.appState.heeftResultaat
        appState: kant.appState
        schaal: kant.schaal
        marge: kant.marge
    }

    Column {
        id: kolom
        visible: !kant.appState.heeftResultaat
        anchors.fill: parent
        anchors.margins: kant.marge
        spacing: 8

        Text {
            id: naam
            objectName: "klantendisplay-bedrijfsnaam"
            width: parent.width
            visible: kant.breed && text.length > 0
            text: kant.appState.bedrijfsnaam
            font.pixelSize: Theme.fontSizeTitle * 1.2 * kant.schaal
            font.weight: Font.Bold
            color: Theme.onSurface
            elide: Text.ElideRight
            bottomPadding: 8
        }

        Item {
            width: parent.width
            height: kolom.height - (naam.visible ? naam.height + kolom.spacing : 0) - scheiding.height
                    - totaal.height - 2 * kolom.spacing
            KlantendisplayBon {
                anchors.fill: parent
                visible: kant.appState.heeftRegels
                appState: kant.appState
                schaal: kant.schaal
            }
            Text {
                objectName: "klantendisplay-welkom"
                anchors.centerIn: parent
                visible: !kant.appState.heeftRegels
                text: kant.appState.welkomTekst
                font.pixelSize: Theme.fontSizeTitle * 1.6 * kant.schaal
                color: Theme.mutedText
            }
        }

        Rectangle { id: scheiding; width: parent.width; height: 1; color: Theme.divider }

        Item {
            id: totaal
            width: parent.width
            height: (kant.breed ? 56 : 36) * kant.schaal
            Text {
                objectName: "klantendisplay-totaal-label"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width * 0.45
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: kant.appState.totaalLabel
                font.pixelSize: (kant.breed ? 40 : 24) * kant.schaal
                font.weight: Font.ExtraBold
                fontSizeMode: Text.Fit
                minimumPixelSize: 10
                color: Theme.onSurface
            }
            Text {
                objectName: "klantendisplay-totaal"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width * 0.55
                height: parent.height
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                text: kant.appState.totaalTekst
                font.pixelSize: (kant.breed ? 40 : 24) * kant.schaal
                font.weight: Font.ExtraBold
                fontSizeMode: Text.Fit
                minimumPixelSize: 10
                color: Theme.onSurface
            }
        }
    }
}
