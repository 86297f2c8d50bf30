import QtQuick
import Venquil.CustomerDisplay
import Venquil.Theme

// The customer display's one screen: the card wait, the payment result, the running receipt (with the
// highlighted article or the advertising beside or above it), or in a small window without a sale the
// advertising alone. Which one, and every text, comes from the app state.
Rectangle {
    id: page
    objectName: "klantendisplay-page"
    implicitWidth: 1280
    implicitHeight: 720
    color: Theme.surface

    required property KlantendisplayAppState appState
    readonly property real schaal: appState.tekstSchaal
    readonly property bool breed: appState.breed
    readonly property real marge: breed ? 32 : 16

    Binding { target: page.appState; property: "schermBreedte"; value: page.width }
    Binding { target: page.appState; property: "schermHoogte"; value: page.height }

    Component {
        id: bonkant
        KlantendisplayBonkant { appState: page.appState; schaal: page.schaal; marge: page.marge }
    }
    Component {
        id: reclame
        Item {
            Image {
                id: reclameBeeld
                objectName: "klantendisplay-reclame"
                anchors.fill: parent
                anchors.margins: page.marge
                source: page.appState.reclameBron
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                visible: status === Image.Ready
            }
        }
    }
    Component {
        id: uitgelichtPaneel
        KlantendisplayUitgelichtArtikel { appState: page.appState; schaal: page.schaal; marge: page.marge }
    }

    // Card wait.
    KlantendisplayWachtOpPin {
        anchors.fill: parent
        visible: page.appState.inhoud === "wachtOpPin"
        appState: page.appState
        schaal: page.schaal
        breed: page.breed
    }

    // Wide: receipt left (5 parts), divider, highlighted article or advertising right (4 parts).
    Row {
        anchors.fill: parent
        visible: page.appState.inhoud === "bonMetUitgelicht" || page.appState.inhoud === "bonMetReclame"
        Loader {
            width: parent.width * 5 / 9
            height: parent.height
            active: parent.visible
            sourceComponent: bonkant
        }
        Rectangle { width: 1; height: parent.height; color: Theme.divider }
        Loader {
            width: parent.width * 4 / 9 - 1
            height: parent.height
            active: parent.visible
            sourceComponent: page.appState.inhoud === "bonMetUitgelicht" ? uitgelichtPaneel : reclame
        }
    }

    // Compact: the advertising alone.
    Loader {
        anchors.fill: parent
        active: page.appState.inhoud === "reclame"
        sourceComponent: reclame
    }

    // Compact with a highlighted article: the strip on top, the receipt below.
    Column {
        anchors.fill: parent
        visible: page.appState.inhoud === "uitgelichtBoven"
        KlantendisplayUitgelichteStrook {
            width: parent.width
            appState: page.appState
            schaal: page.schaal
            marge: page.marge
        }
        Rectangle { width: parent.width; height: 1; color: Theme.divider }
        Loader {
            width: parent.width
            height: parent.height - y
            active: parent.visible
            sourceComponent: bonkant
        }
    }

    // The receipt alone.
    Loader {
        anchors.fill: parent
        active: page.appState.inhoud === "bon"
        sourceComponent: bonkant
    }
}
