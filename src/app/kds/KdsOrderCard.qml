import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Kds

// One ticket card, drawn from the view that kdsOrderCardView builds; every action leaves through a signal.
Item {
    id: root
    required property var view
    // The part of the view that follows the clock ({elapsed, headColor, borderColor}), apart so that a tick
    // leaves the rest of the card alone; without it the view's own values show.
    property var klok: null
    // The open flags of done sections, shared by the cards of a grid; a card without one keeps its own.
    property KdsCardSectionState sectionState: ownSections

    objectName: "kds-order-card-" + (view.orderId || "")
    width: view.width
    implicitWidth: view.width
    implicitHeight: frame.height

    signal tapLine(string lineId)
    signal longPressLine(string lineId, real globalX, real globalY)
    signal allDone
    signal serve
    signal stageAll
    signal serveStaged
    signal openFullTicket

    // A view colour: "#aarrggbb" or the name of a Theme colour.
    // A wheel notch over the card: its lines move while they scroll and can still move that way; false
    // when they do not take it (the columns move instead).
    function neemWiel(angleDeltaY) {
        const doel = linesMeasure.wielOffset(lineArea.contentY, lineArea.contentHeight, lineArea.height, angleDeltaY);
        if (doel < 0)
            return false;
        lineArea.contentY = doel;
        return true;
    }
    function colourOf(colour) {
        return colour && colour.charAt(0) === "#" ? colour : Theme[colour]
    }

    KdsCardSectionState {
        id: ownSections
    }
    onViewChanged: {
        sectionState.sync(view.sections);
        takeLines();
    }
    Component.onCompleted: {
        sectionState.sync(view.sections);
        takeLines();
    }

    // The line lists the tiles are built from, taken from the view only when its content key changed (a
    // view without one: always), so a redraw of the clock keeps the tiles instead of building them again.
    property var shownSections: []
    property var shownLines: []
    property var shownCancelledLines: []
    property var takenKey: null
    function takeLines() {
        const key = root.view.contentKey;
        if (key !== undefined && key === root.takenKey)
            return;
        root.takenKey = key === undefined ? null : key;
        root.shownSections = root.view.sections || [];
        root.shownLines = root.view.lines || [];
        root.shownCancelledLines = root.view.cancelledLines || [];
    }

    readonly property real fixedHeight: head.height + band.height + banner.height + buttonArea.height
                                        + 2 * frame.border.width
    readonly property real linesHeight: linesMeasure.hoogte

    // The line area's height and whether it scrolls, from the lines' own height and the rest of the card.
    KdsKaartRegelsMaat {
        id: linesMeasure
        natuurlijkeHoogte: lines.implicitHeight
        vasteHoogte: root.fixedHeight
        begrensd: root.view.hasMaxHeight
        maxHoogte: root.view.maxHeight
    }

    Rectangle {
        // Soft shadow under the card.
        x: 1
        y: 3
        width: frame.width
        height: frame.height
        radius: frame.radius
        color: Theme.shadow
        opacity: 0.16
    }

    Rectangle {
        id: frame
        width: parent.width
        height: root.fixedHeight + root.linesHeight
        radius: 14
        color: root.colourOf(root.view.background)
        border.width: root.view.borderWidth
        border.color: root.colourOf(root.klok ? root.klok.borderColor : root.view.borderColor)
        Behavior on border.width {
            NumberAnimation {
                duration: 400
            }
        }
        Behavior on width {
            NumberAnimation {
                duration: 400
            }
        }

        Column {
            x: frame.border.width
            y: frame.border.width
            width: frame.width - 2 * frame.border.width

            Rectangle {
                id: head
                objectName: "kds-kaart-kop"
                width: parent.width
                height: headContent.implicitHeight + 16
                radius: 13
                color: root.colourOf(root.klok ? root.klok.headColor : root.view.head.color)

                Rectangle {
                    // Square lower corners: only the top of the head is rounded.
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: parent.radius
                    color: parent.color
                }

                ColumnLayout {
                    id: headContent
                    x: 12
                    y: 8
                    width: parent.width - 24
                    spacing: 2

                    // The measures of the first row: the timer whole, then the title (the table number), then
                    // the order number with what is left.
                    // The natural widths at the card's own font sizes (the row may show them smaller).
                    KdsKaartKopMaat {
                        id: kopMaat
                        breedte: headContent.width
                        icoon: tafelIcoon.text !== "" ? Math.ceil(icoonMaat.advanceWidth) + 1 : 0
                        titel: Math.ceil(titelMaat.advanceWidth) + 1
                        ordernummer: ordernummer.text !== "" ? Math.ceil(ordernummerMaat.advanceWidth) + 1 : 0
                        tijd: Math.ceil(tijdMaat.advanceWidth) + 1
                        tussenruimte: 6
                    }
                    TextMetrics {
                        id: icoonMaat
                        text: tafelIcoon.text
                        font.family: Theme.fontFamily
                        font.pixelSize: root.view.fontTitle
                        font.bold: true
                    }
                    TextMetrics {
                        id: titelMaat
                        text: titel.text
                        font.family: Theme.fontFamily
                        font.pixelSize: root.view.fontTitle
                        font.bold: true
                    }
                    TextMetrics {
                        id: ordernummerMaat
                        text: ordernummer.text
                        font.family: Theme.fontFamily
                        font.pixelSize: root.view.fontInfo
                        font.bold: true
                    }
                    TextMetrics {
                        id: tijdMaat
                        text: tijd.text
                        font.family: Theme.monoFontFamily
                        font.pixelSize: root.view.fontElapsed
                        font.bold: true
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Text {
                            id: tafelIcoon
                            objectName: "kds-kaart-tafelicoon"
                            visible: text !== "" && kopMaat.icoonZichtbaar
                            text: root.view.head.tableIcon
                            color: "white"
                            font.family: Theme.fontFamily
                            font.pixelSize: root.view.fontTitle
                            font.bold: true
                        }
                        Text {
                            id: titel
                            objectName: "kds-kaart-titel"
                            Layout.fillWidth: true
                            Layout.preferredWidth: kopMaat.titelBreedte
                            Layout.minimumWidth: kopMaat.titelBreedte
                            text: root.view.head.title
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: "white"
                            font.family: Theme.fontFamily
                            font.pixelSize: root.view.fontTitle * kopMaat.schaal
                            font.bold: true
                        }
                        Text {
                            id: ordernummer
                            objectName: "kds-kaart-ordernummer"
                            visible: text !== "" && kopMaat.ordernummerZichtbaar
                            Layout.preferredWidth: kopMaat.ordernummerBreedte
                            Layout.maximumWidth: kopMaat.ordernummerBreedte
                            text: root.view.head.orderNoSuffix
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: "white"
                            font.family: Theme.fontFamily
                            font.pixelSize: root.view.fontInfo * kopMaat.schaal
                            font.bold: true
                        }
                        Text {
                            id: tijd
                            objectName: "kds-kaart-tijd"
                            Layout.minimumWidth: implicitWidth
                            text: root.klok ? root.klok.elapsed : root.view.head.elapsed
                            color: "white"
                            font.family: Theme.monoFontFamily
                            font.pixelSize: root.view.fontElapsed * kopMaat.schaal
                            font.bold: true
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        visible: root.view.head.info !== "" || root.view.head.customer !== ""
                        spacing: 6
                        Text {
                            objectName: "kds-kaart-info"
                            Layout.fillWidth: true
                            text: root.view.head.info
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: "white"
                            font.family: Theme.fontFamily
                            font.pixelSize: root.view.fontInfo
                        }
                        Text {
                            visible: root.view.head.customer !== ""
                            text: root.view.head.customerIcon
                            color: "white"
                            font.family: Theme.fontFamily
                            font.pixelSize: root.view.fontInfo
                        }
                        Text {
                            objectName: "kds-kaart-klant"
                            visible: text !== ""
                            Layout.maximumWidth: headContent.width * 0.6
                            text: root.view.head.customer
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: "white"
                            font.family: Theme.fontFamily
                            font.pixelSize: root.view.fontInfo
                            font.bold: true
                        }
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    enabled: root.view.head.tappable
                    onClicked: root.openFullTicket()
                }
            }

            Rectangle {
                id: band
                objectName: "kds-kaart-band"
                visible: root.view.band.shown
                width: parent.width
                height: visible ? bandRow.implicitHeight + 10 : 0
                color: root.colourOf(root.view.band.color)

                RowLayout {
                    id: bandRow
                    x: 12
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Text {
                        visible: text !== ""
                        text: root.view.band.icon
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: root.view.fontSection + 2
                    }
                    Text {
                        objectName: "kds-kaart-band-tekst"
                        Layout.fillWidth: true
                        text: root.view.band.label
                        color: "white"
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: root.view.fontSection
                        font.bold: true
                    }
                    Text {
                        visible: root.view.band.online
                        text: root.view.band.onlineIcon
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: root.view.fontSection + 2
                    }
                    Text {
                        objectName: "kds-kaart-online"
                        visible: root.view.band.online
                        text: root.view.band.onlineLabel
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: root.view.fontSection
                        font.bold: true
                    }
                }
            }

            Rectangle {
                id: banner
                objectName: "kds-kaart-geannuleerd"
                visible: root.view.cancelBanner.shown
                width: parent.width
                height: visible ? bannerRow.implicitHeight + 10 : 0
                color: Theme.error

                RowLayout {
                    id: bannerRow
                    x: 12
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    Text {
                        text: root.view.cancelBanner.icon
                        color: Theme.onError
                        font.family: Theme.fontFamily
                        font.pixelSize: root.view.fontSection + 2
                        font.bold: true
                    }
                    Text {
                        objectName: "kds-kaart-geannuleerd-tekst"
                        Layout.fillWidth: true
                        text: root.view.cancelBanner.text
                        wrapMode: Text.Wrap
                        color: Theme.onError
                        font.family: Theme.fontFamily
                        font.pixelSize: root.view.fontSection
                        font.bold: true
                    }
                }
            }

            Flickable {
                id: lineArea
                objectName: root.view.hasMaxHeight ? "kds-kaart-regels-scroll" : "kds-kaart-regels"
                width: parent.width
                height: root.linesHeight
                contentWidth: width
                contentHeight: lines.implicitHeight
                interactive: linesMeasure.scrollt
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ScrollBar.vertical: ScrollBar {
                    policy: lineArea.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }

                Column {
                    id: lines
                    // The width never follows whether the lines scroll: the lines would wrap anew and
                    // change the height that decides it. A card with a limit keeps room for the
                    // scrollbar at its right whether or not it shows.
                    readonly property real innerWidth: width - leftPadding - rightPadding
                    width: lineArea.width
                    topPadding: 8
                    bottomPadding: 4
                    leftPadding: 8
                    rightPadding: root.view.hasMaxHeight ? 14 : 8
                    spacing: 4
                    // The full-ticket card takes no touch.
                    enabled: !root.view.readOnly

                    RowLayout {
                        objectName: "kds-kaart-notitie"
                        visible: root.view.note.shown
                        width: lines.innerWidth
                        spacing: 6
                        Text {
                            Layout.alignment: Qt.AlignTop
                            text: root.view.note.icon
                            color: root.colourOf(root.view.note.color)
                            font.family: Theme.fontFamily
                            font.pixelSize: root.view.fontDetail
                        }
                        Text {
                            Layout.fillWidth: true
                            text: root.view.note.text
                            wrapMode: Text.Wrap
                            color: root.colourOf(root.view.note.color)
                            font.family: Theme.fontFamily
                            font.pixelSize: root.view.fontDetail
                            font.italic: true
                        }
                    }

                    Repeater {
                        model: root.shownSections
                        delegate: KdsCardSection {
                            required property var modelData
                            width: lines.innerWidth
                            section: modelData
                            card: root
                        }
                    }

                    Repeater {
                        model: root.shownLines
                        delegate: KdsLineTile {
                            required property var modelData
                            width: lines.innerWidth
                            tile: modelData
                            card: root
                        }
                    }

                    Repeater {
                        model: root.shownCancelledLines
                        delegate: KdsLineTile {
                            required property var modelData
                            width: lines.innerWidth
                            tile: modelData
                            card: root
                        }
                    }

                    Item {
                        objectName: "kds-kaart-elders"
                        visible: root.view.elsewhere.shown
                        width: lines.innerWidth
                        height: elsewhereRow.implicitHeight + 6
                        RowLayout {
                            id: elsewhereRow
                            width: parent.width
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 6
                            Text {
                                Layout.fillWidth: true
                                text: root.view.elsewhere.text
                                wrapMode: Text.Wrap
                                color: Theme.mutedText
                                font.family: Theme.fontFamily
                                font.pixelSize: root.view.fontSection
                                font.italic: true
                            }
                            Text {
                                visible: root.view.elsewhere.showEye
                                text: root.view.elsewhere.eyeIcon
                                color: Theme.mutedText
                                font.family: Theme.fontFamily
                                font.pixelSize: root.view.fontDetail
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: root.view.elsewhere.showEye
                            onClicked: root.openFullTicket()
                        }
                    }
                }
            }

            Item {
                id: buttonArea
                visible: root.view.button.shown
                width: parent.width
                height: visible ? 52 + 16 : 0

                Rectangle {
                    id: bumpButton
                    objectName: "kds-kaart-knop"
                    readonly property string style: root.view.button.style
                    enabled: root.view.button.enabled
                    x: 8
                    y: 8
                    width: parent.width - 16
                    height: 52
                    radius: 10
                    color: style === "filled" ? root.colourOf(root.view.button.color)
                                              : style === "disabled" ? Theme.surfaceContainerHighest : "transparent"
                    border.width: style === "outlined" ? 2 : 0
                    border.color: root.colourOf(root.view.button.color)

                    // The icon and the label in the button's width: the icon gives way, then the label shrinks.
                    KdsPasMaat {
                        id: knopMaat
                        breedte: bumpButton.width - 16
                        icoon: knopIcoon.text !== "" ? Math.ceil(knopIcoonMaat.advanceWidth) + 1 : 0
                        tekst: Math.ceil(knopTekstMaat.advanceWidth) + 1
                        tussenruimte: 8
                    }
                    TextMetrics {
                        id: knopIcoonMaat
                        text: knopIcoon.text
                        font.family: Theme.fontFamily
                        font.pixelSize: root.view.fontButton + 2
                        font.bold: true
                    }
                    TextMetrics {
                        id: knopTekstMaat
                        text: knopTekst.text
                        font.family: Theme.fontFamily
                        font.pixelSize: root.view.fontButton
                        font.bold: true
                    }
                    RowLayout {
                        anchors.centerIn: parent
                        spacing: 8
                        Text {
                            id: knopIcoon
                            objectName: "kds-kaart-knop-icoon"
                            visible: knopMaat.icoonZichtbaar
                            text: root.view.button.icon
                            color: bumpButton.style === "filled" ? "white" : root.colourOf(root.view.button.color)
                            font.family: Theme.fontFamily
                            font.pixelSize: root.view.fontButton + 2
                            font.bold: true
                        }
                        Text {
                            id: knopTekst
                            objectName: "kds-kaart-knop-tekst"
                            Layout.maximumWidth: knopMaat.breedte
                            text: root.view.button.label
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: bumpButton.style === "filled" ? "white" : root.colourOf(root.view.button.color)
                            font.family: Theme.fontFamily
                            font.pixelSize: root.view.fontButton * knopMaat.schaal
                            font.bold: true
                        }
                    }

                    MouseArea {
                        anchors.fill: parent
                        enabled: bumpButton.enabled
                        onClicked: {
                            const action = root.view.button.action
                            if (action !== "" && typeof root[action] === "function")
                                root[action]()
                        }
                    }
                }
            }
        }
    }
}
