import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Sales

// "Retour op bon": a bottom sheet over the page in three steps — the receipt number, the choice between
// receipts with that number, and the articles and refund method. Every text and rule comes from `sheet`.
Item {
    id: root
    objectName: "retour-sheet"
    property PosLinkedRetourSheetModel sheet: null
    readonly property bool ready: sheet !== null

    // A tap beside the sheet closes it.
    Rectangle {
        objectName: "retour-sheet-scrim"
        anchors.fill: parent
        color: Theme.shadow
        MouseArea {
            anchors.fill: parent
            onClicked: if (root.ready) root.sheet.dismiss()
        }
    }

    Rectangle {
        id: panel
        objectName: "retour-sheet-panel"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 760)
        height: parent.height * (root.ready ? root.sheet.sheetFraction : 0.85)
        radius: 16
        color: Theme.surface
        // Eats taps so that they do not reach the scrim.
        MouseArea {
            anchors.fill: parent
        }
        // Square bottom corners.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 16
            color: Theme.surface
        }

        // The drag handle: drags the sheet between its smallest and largest size, far down closes it.
        Item {
            id: handle
            objectName: "retour-sheet-handle"
            width: parent.width
            height: 28
            Rectangle {
                anchors.centerIn: parent
                width: 32
                height: 4
                radius: 2
                color: Theme.outline
            }
            MouseArea {
                anchors.fill: parent
                property real startY: 0
                property real startHeight: 0
                function fraction(mouseY) {
                    const moved = mapToItem(root, 0, mouseY).y - startY
                    return (startHeight - moved) / root.height
                }
                onPressed: mouse => {
                    startY = mapToItem(root, 0, mouse.y).y
                    startHeight = panel.height
                }
                onPositionChanged: mouse => root.sheet.sleepNaar(fraction(mouse.y), false)
                onReleased: mouse => root.sheet.sleepNaar(fraction(mouse.y), true)
            }
        }

        // The confirmation of the select step stays at the foot of the sheet, in view however long the
        // receipt is; the rest of the step scrolls above it.
        Column {
            id: footer
            objectName: "retour-voet"
            visible: root.ready && root.sheet.step === "select"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            leftPadding: Theme.spacingLarge
            rightPadding: Theme.spacingLarge
            topPadding: Theme.spacing
            bottomPadding: Theme.spacingLarge
            spacing: Theme.spacing

            Label {
                objectName: "retour-bevestig-fout"
                visible: text !== ""
                width: footer.width - footer.leftPadding - footer.rightPadding
                text: root.ready ? root.sheet.confirmError : ""
                wrapMode: Text.WordWrap
                color: Theme.error
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
            }

            Button {
                id: bevestigKnop
                objectName: "retour-bevestigen"
                width: footer.width - footer.leftPadding - footer.rightPadding
                implicitHeight: Theme.controlHeight
                enabled: root.ready && root.sheet.confirmEnabled
                onClicked: root.sheet.confirm()
                contentItem: Row {
                    spacing: 8
                    leftPadding: (bevestigKnop.availableWidth - implicitWidth) / 2
                    BusyIndicator {
                        visible: root.ready && root.sheet.processing
                        running: visible
                        width: 18
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        visible: root.ready && !root.sheet.processing
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\u21B6"
                        color: Theme.onError
                        font.family: Theme.fontFamily
                        font.pixelSize: 18
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.ready ? root.sheet.confirmButtonText : ""
                        color: Theme.onError
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        font.weight: Font.DemiBold
                    }
                }
                background: Rectangle {
                    radius: Theme.radius
                    color: Theme.error
                    opacity: bevestigKnop.enabled ? (bevestigKnop.down ? 0.85 : 1.0) : 0.45
                }
            }
        }

        Flickable {
            id: scroller
            ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            anchors.top: handle.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: footer.visible ? footer.top : parent.bottom
            contentWidth: width
            contentHeight: content.implicitHeight + 2 * Theme.spacingLarge
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: content
                x: Theme.spacingLarge
                y: Theme.spacing
                width: scroller.width - 2 * Theme.spacingLarge
                spacing: Theme.spacing

                // ---- Step 1: the receipt number ----
                Column {
                    objectName: "retour-stap-search"
                    visible: root.ready && root.sheet.step === "search"
                    width: parent.width
                    spacing: Theme.spacing

                    Label {
                        objectName: "retour-titel"
                        text: "Retour op bon"
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeTitle
                        font.weight: Font.DemiBold
                    }
                    Label {
                        width: parent.width
                        text: "Zoek de bon op bonnummer, ook als hij op een andere kassa is gemaakt, en kies wat terug gaat."
                        wrapMode: Text.WordWrap
                        color: Theme.mutedText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                    }

                    // The receipt-number field: read-only with a visible cursor; the on-screen keyboard and
                    // the physical keys type into it.
                    Item {
                        width: parent.width
                        height: fieldBox.y + fieldBox.height + (fieldError.visible ? fieldError.implicitHeight + 4 : 0)
                        readonly property bool hasError: root.ready && root.sheet.searchError !== ""

                        Rectangle {
                            id: fieldBox
                            y: 8
                            width: parent.width
                            height: 56
                            radius: 4
                            color: "transparent"
                            border.width: parent.hasError ? 2 : 1
                            border.color: parent.hasError ? Theme.danger : Theme.outline

                            Label {
                                id: fieldIcon
                                anchors.left: parent.left
                                anchors.leftMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                text: "\u25A4"
                                color: Theme.mutedText
                                font.family: Theme.fontFamily
                                font.pixelSize: 20
                            }
                            TextInput {
                                id: bonnummerVeld
                                objectName: "retour-bonnummer"
                                anchors.left: fieldIcon.right
                                anchors.leftMargin: 12
                                anchors.right: parent.right
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                readOnly: true
                                cursorVisible: true
                                activeFocusOnPress: false
                                color: Theme.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeSubtitle
                                onTextChanged: if (root.ready && root.sheet.bonnummer !== text) root.sheet.bonnummer = text
                                Label {
                                    visible: bonnummerVeld.text === ""
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "bijv. 37 of 5-2"
                                    color: Theme.mutedText
                                    font: bonnummerVeld.font
                                }
                            }
                            Connections {
                                target: root.sheet
                                function onChanged() {
                                    if (root.ready && bonnummerVeld.text !== root.sheet.bonnummer) {
                                        bonnummerVeld.text = root.sheet.bonnummer
                                        bonnummerVeld.cursorPosition = bonnummerVeld.text.length
                                    }
                                    if (root.ready && root.sheet.numberSelected)
                                        bonnummerVeld.selectAll()
                                    else if (bonnummerVeld.selectedText !== "")
                                        bonnummerVeld.cursorPosition = bonnummerVeld.text.length
                                }
                            }
                        }
                        Label {
                            // The floating label on the field's top edge.
                            x: 8
                            y: fieldBox.y - height / 2
                            leftPadding: 4
                            rightPadding: 4
                            text: "Bonnummer"
                            color: parent.hasError ? Theme.danger : Theme.mutedText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeCaption
                            background: Rectangle {
                                color: Theme.surface
                            }
                        }
                        Label {
                            id: fieldError
                            objectName: "retour-bonnummer-error"
                            visible: parent.hasError
                            anchors.top: fieldBox.bottom
                            anchors.topMargin: 4
                            x: 12
                            width: parent.width - 24
                            text: root.ready ? root.sheet.searchError : ""
                            wrapMode: Text.WordWrap
                            color: Theme.danger
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeCaption
                        }
                    }

                    OnscreenKeyboard {
                        objectName: "retour-toetsenbord"
                        width: parent.width
                        height: 260
                        target: bonnummerVeld
                        mode: "numeric"
                        extraKey: "-"
                        onEnter: if (root.ready && !root.sheet.busy) root.sheet.search()
                        // The red key closes the sheet, as a tap beside it does.
                        onCloseRequested: if (root.ready && !root.sheet.busy) root.sheet.dismiss()
                    }

                    Button {
                        id: zoekKnop
                        objectName: "retour-zoeken"
                        width: parent.width
                        implicitHeight: Theme.controlHeight
                        enabled: root.ready && !root.sheet.busy
                        onClicked: root.sheet.search()
                        contentItem: Row {
                            spacing: 8
                            leftPadding: (zoekKnop.availableWidth - implicitWidth) / 2
                            BusyIndicator {
                                visible: root.ready && root.sheet.busy
                                running: visible
                                width: 18
                                height: 18
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Label {
                                visible: root.ready && !root.sheet.busy
                                anchors.verticalCenter: parent.verticalCenter
                                text: "\u2315"
                                color: Theme.onPrimary
                                font.family: Theme.fontFamily
                                font.pixelSize: 18
                            }
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                text: root.ready ? root.sheet.searchButtonText : ""
                                color: Theme.onPrimary
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeBody
                                font.weight: Font.DemiBold
                            }
                        }
                        background: Rectangle {
                            radius: Theme.radius
                            color: Theme.primary
                            opacity: zoekKnop.enabled ? (zoekKnop.down ? 0.85 : 1.0) : 0.45
                        }
                    }
                }

                // ---- Step 2: which receipt ----
                Column {
                    objectName: "retour-stap-kiezen"
                    visible: root.ready && root.sheet.step === "kiezen"
                    width: parent.width
                    spacing: Theme.spacing

                    Label {
                        text: "Welke bon?"
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeTitle
                        font.weight: Font.DemiBold
                    }
                    Label {
                        width: parent.width
                        text: "Er zijn meer bonnen met dit nummer. Kies op kassa, tijd en bedrag."
                        wrapMode: Text.WordWrap
                        color: Theme.mutedText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                    }
                    Repeater {
                        model: root.ready ? root.sheet.candidates : []
                        delegate: ItemDelegate {
                            id: card
                            required property var modelData
                            objectName: modelData.key
                            width: parent.width
                            height: 68
                            enabled: root.ready && !root.sheet.busy
                            onClicked: root.sheet.kies(modelData.saleId)
                            background: Rectangle {
                                radius: 12
                                color: card.down ? Theme.surfaceContainerHigh : Theme.surfaceContainerLow
                                border.width: 1
                                border.color: Theme.outlineVariant
                                opacity: card.enabled ? 1.0 : 0.5
                            }
                            contentItem: RowLayout {
                                spacing: 12
                                Label {
                                    Layout.leftMargin: 4
                                    text: "\u25A4"
                                    color: Theme.primary
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 22
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label {
                                        Layout.fillWidth: true
                                        text: card.modelData.titel
                                        elide: Text.ElideRight
                                        color: Theme.onSurface
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontSizeSubtitle
                                        font.weight: Font.DemiBold
                                    }
                                    Label {
                                        Layout.fillWidth: true
                                        text: card.modelData.onderregel
                                        elide: Text.ElideRight
                                        color: Theme.mutedText
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontSizeBody
                                    }
                                }
                                Label {
                                    Layout.rightMargin: 4
                                    text: "\u203A"
                                    color: Theme.mutedText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 26
                                }
                            }
                        }
                    }
                    FlatButton {
                        objectName: "retour-ander-bonnummer"
                        text: "Ander bonnummer"
                        enabled: root.ready && !root.sheet.busy
                        onClicked: root.sheet.anderBonnummer()
                    }
                }

                // ---- Step 3: articles and refund ----
                Column {
                    objectName: "retour-stap-select"
                    visible: root.ready && root.sheet.step === "select"
                    width: parent.width
                    spacing: Theme.spacing

                    RowLayout {
                        width: parent.width
                        spacing: 8
                        ToolButton {
                            objectName: "retour-terug"
                            enabled: root.ready && !root.sheet.processing
                            onClicked: root.sheet.terug()
                            contentItem: Label {
                                text: "\u2190"
                                color: Theme.onSurface
                                opacity: parent.enabled ? 1.0 : 0.4
                                font.family: Theme.fontFamily
                                font.pixelSize: 22
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                        Label {
                            objectName: "retour-kop-titel"
                            Layout.fillWidth: true
                            text: root.ready ? root.sheet.headerTitle : ""
                            elide: Text.ElideRight
                            color: Theme.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeTitle
                            font.weight: Font.DemiBold
                        }
                    }

                    // The receipt card.
                    Rectangle {
                        objectName: "retour-bon-kaart"
                        width: parent.width
                        height: infoRow.implicitHeight + 24
                        radius: 12
                        color: Theme.surfaceContainerLow
                        border.width: 1
                        border.color: Theme.outlineVariant
                        RowLayout {
                            id: infoRow
                            x: 12
                            y: 12
                            width: parent.width - 24
                            spacing: 12
                            Label {
                                Layout.preferredWidth: 28
                                text: "\u25A4"
                                color: Theme.primary
                                font.family: Theme.fontFamily
                                font.pixelSize: 24
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1000
                                spacing: 2
                                Label {
                                    text: root.ready ? root.sheet.receiptTitle : ""
                                    color: Theme.onSurface
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSizeSubtitle
                                    font.weight: Font.DemiBold
                                }
                                Label {
                                    objectName: "retour-bon-datum"
                                    text: root.ready ? root.sheet.receiptDate : ""
                                    color: Theme.mutedText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSizeBody
                                }
                                Label {
                                    objectName: "retour-bon-betaling"
                                    visible: text !== ""
                                    text: root.ready ? root.sheet.paymentLine : ""
                                    color: Theme.mutedText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSizeBody
                                }
                            }
                            Label {
                                objectName: "retour-bon-totaal"
                                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                                text: root.ready ? root.sheet.totalText : ""
                                color: Theme.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeSubtitle
                                font.weight: Font.DemiBold
                            }
                        }
                    }

                    Label {
                        text: "Selecteer te retourneren artikelen"
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.weight: Font.DemiBold
                    }
                    Repeater {
                        model: root.ready ? root.sheet.rows : []
                        delegate: Item {
                            id: row
                            required property var modelData
                            objectName: modelData.key
                            width: parent.width
                            height: 56
                            RowLayout {
                                anchors.fill: parent
                                spacing: 8
                                CheckBox {
                                    objectName: row.modelData.key + "-vink"
                                    checked: row.modelData.checked
                                    enabled: root.ready && !root.sheet.processing && !row.modelData.returned
                                    onToggled: root.sheet.setChecked(row.modelData.index, checked)
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Label {
                                        Layout.fillWidth: true
                                        text: row.modelData.name
                                        elide: Text.ElideRight
                                        color: Theme.onSurface
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontSizeBody
                                    }
                                    Label {
                                        objectName: row.modelData.key + "-detail"
                                        text: row.modelData.detail
                                        color: Theme.mutedText
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontSizeCaption
                                    }
                                }
                                Label {
                                    objectName: row.modelData.key + "-bedrag"
                                    text: row.modelData.amount
                                    color: Theme.onSurface
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSizeBody
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                    }

                    Label {
                        text: "Terugbetaling via"
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.weight: Font.DemiBold
                    }
                    LinkedRetourRefundTile {
                        objectName: "retour-terugbetaling-pin"
                        visible: root.ready && root.sheet.showPinTile
                        width: parent.width
                        glyph: "\u25AD"
                        title: "PIN retour"
                        text: root.ready ? root.sheet.pinTileText : ""
                        selected: root.ready && root.sheet.refundMethodId === "card"
                        enabled: root.ready && !root.sheet.processing
                        onClicked: root.sheet.kiesTerugbetaling("card")
                    }
                    LinkedRetourRefundTile {
                        objectName: "retour-terugbetaling-contant"
                        width: parent.width
                        glyph: "\u20AC"
                        title: "Contant retour"
                        text: root.ready ? root.sheet.cashTileText : ""
                        selected: root.ready && root.sheet.refundMethodId === "cash"
                        enabled: root.ready && !root.sheet.processing
                        onClicked: root.sheet.kiesTerugbetaling("cash")
                    }

                    PosTextFormField {
                        objectName: "retour-reden"
                        width: parent.width
                        label: "Reden (optioneel)"
                        controller: root.ready ? root.sheet.reasonInput : null
                        enabled: root.ready && !root.sheet.processing
                    }
                }
            }
        }
    }
}
