import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Kds

// The column area: the cards top to bottom in columns of equal width, scrolling sideways and resting at a
// column start, with a strip under the columns that counts the tickets left and right of the view. The
// measures and the placement come from KdsKolomSchermState; this file only lays them out.
Item {
    id: root
    objectName: "kds-kolom-scherm"

    property int aantal: 0
    // The cards' rows, changed one by one (a new card then leaves the others as they are); each row may
    // estimate its card's height ("hoogteSchatting") for the layout until the card is built.
    property QtObject kaartModel: null
    // The card of an index, built inside a holder that carries `kaartIndex`; the card takes `kaartBreedte`
    // as its width and `kaartMaxHoogte` as its height limit, and the area places the holder.
    property Component kaartBouwer
    readonly property real kaartBreedte: kolomState.kaartBreedte
    readonly property real kaartMaxHoogte: kolomState.kaartHoogteLimiet
    property var aantalLabel: function (count) {
        return "" + count;
    }
    property int kolommen: 0
    property real kolomBreedte: 336
    // The urgency colour of the cards eerste .. eerste + aantal - 1 (a strip button's group), or null.
    property var urgentieVoor: function (eerste, aantal) {
        return null;
    }
    // Bumped by the owner at each redraw, so that the strip's urgency follows the clock.
    property int versie: 0
    readonly property alias kolomState: kolomState
    readonly property alias scroll: scroll

    function naarKolom(kolom) {
        if (kolomState.stap <= 0)
            return;
        scroll.cancelFlick();
        veer.stop();
        naarKolomAnimatie.to = kolomState.kolomOffset(kolom, kolomState.maxOffset);
        naarKolomAnimatie.restart();
    }

    function rustNaFling(snelheid) {
        const rust = kolomState.snap(scroll.contentX, snelheid, scroll.flickDeceleration, kolomState.maxOffset);
        if (rust.soort !== "veer")
            return;
        scroll.cancelFlick();
        veer.to = rust.doel;
        veer.restart();
    }

    KdsKolomSchermState {
        id: kolomState
        aantal: root.aantal
        kaarten: root.kaartModel
        kolommen: root.kolommen
        kolomBreedte: root.kolomBreedte
        breedte: root.width
        hoogte: root.height
    }
    // The columns changed under the view (width, card size, column count, placement): the state says
    // where the view goes so that the card it showed first stays in view.
    Connections {
        target: kolomState
        function onVerschuif(offset) {
            naarKolomAnimatie.stop();
            veer.stop();
            scroll.cancelFlick();
            scroll.contentX = offset;
        }
    }

    Flickable {
        id: scroll
        objectName: "kds-kolommen-scroll"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: root.height - (kolomState.strookZichtbaar ? 48 : 0)
        clip: true
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: kolomState.inhoudBreedte + 24
        contentHeight: height
        readonly property real maxOffset: kolomState.maxOffset

        onContentXChanged: kolomState.bijScroll(contentX)
        onDraggingChanged: {
            if (!dragging)
                root.rustNaFling(horizontalVelocity);
        }

        Item {
            id: kolommenLaag
            objectName: "kds-kolommen"
            x: 12
            y: 12
            width: kolomState.inhoudBreedte
            height: Math.max(0, scroll.height - 24)

            // Only the cards in the columns on screen and one column at each side are built; the others
            // stand in the layout with their height as last told, or as estimated.
            Repeater {
                model: kolomState.inBeeld

                Loader {
                    id: houder
                    // The card's index among all cards and its row: its roles, as the model gives them.
                    required property int kaartIndex
                    required property var model
                    readonly property var kaartRij: model
                    // Only this card's place: a card that stays where it is is not touched.
                    readonly property point positie: {
                        kolomState.plaatsingVersie;
                        return kolomState.positie(kaartIndex);
                    }
                    x: positie.x
                    y: positie.y
                    sourceComponent: root.kaartBouwer
                    onHeightChanged: kolomState.setKaartHoogte(kaartIndex, height)
                    onLoaded: kolomState.setKaartHoogte(kaartIndex, height)
                    // A card that moves up when one before it goes tells its height at its new place.
                    onKaartIndexChanged: kolomState.setKaartHoogte(kaartIndex, height)
                }
            }
        }
    }

    // One column per wheel notch, unless the card under the pointer scrolls its lines with it; the wheel
    // never reaches the scroll region itself.
    MouseArea {
        anchors.fill: scroll
        acceptedButtons: Qt.NoButton
        onWheel: wheel => {
            const punt = mapToItem(kolommenLaag, wheel.x, wheel.y);
            const houder = kolommenLaag.childAt(punt.x, punt.y);
            const kaart = houder ? houder.item : null;
            if (kaart && typeof kaart.neemWiel === "function" && kaart.neemWiel(wheel.angleDelta.y)) {
                wheel.accepted = true;
                return;
            }
            const kolom = kolomState.wielKolom(wheel.angleDelta.x, wheel.angleDelta.y);
            if (kolom > -1000000)
                root.naarKolom(kolom);
            wheel.accepted = true;
        }
    }

    NumberAnimation {
        id: naarKolomAnimatie
        target: scroll
        property: "contentX"
        duration: 250
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: veer
        target: scroll
        property: "contentX"
        duration: 320
        easing.type: Easing.OutBack
        easing.overshoot: 0.6
    }

    Item {
        id: strook
        objectName: "kds-kolom-strook"
        visible: kolomState.strookZichtbaar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 48

        KdsKolomKnop {
            objectName: "kds-kolom-links"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: kolomState.linksAantal > 0
            links: true
            label: kolomState.strookCompact ? "" + kolomState.linksAantal : root.aantalLabel(kolomState.linksAantal)
            urgentie: {
                root.versie;
                return root.urgentieVoor(0, kolomState.linksAantal);
            }
            onGekozen: root.naarKolom(kolomState.eersteZichtbareKolom - kolomState.opScherm)
        }
        KdsKolomKnop {
            objectName: "kds-kolom-rechts"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: kolomState.rechtsAantal > 0
            links: false
            label: kolomState.strookCompact ? "" + kolomState.rechtsAantal : root.aantalLabel(kolomState.rechtsAantal)
            urgentie: {
                root.versie;
                return root.urgentieVoor(kolomState.rechtsEerste, kolomState.rechtsAantal);
            }
            onGekozen: root.naarKolom(kolomState.eersteZichtbareKolom + kolomState.opScherm)
        }
    }
}
