import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Kds

// The ticket grid: the cards of the visible orders in columns, the line menu, the dialogs and the
// totals panel.
Item {
    id: root
    objectName: "kds-order-grid"
    required property KdsTicketGridModel grid

    Binding {
        target: root.grid
        property: "dark"
        value: Theme.dark
    }
    Binding {
        target: root.grid
        property: "kaartBreedte"
        value: kolommen.kaartBreedte
    }
    Binding {
        target: root.grid
        property: "kaartMaxHoogte"
        value: kolommen.kaartMaxHoogte
    }

    // The open flags of done sections, kept across redraws for the orders on screen.
    KdsCardSectionState {
        id: sectionen
    }
    Connections {
        target: root.grid
        function onChanged() {
            if (sectionen.anyOpen)
                sectionen.retainOrders(root.grid.orderIds);
        }
    }

    KdsKolomScherm {
        id: kolommen
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: totals.visible ? totals.left : parent.right
        aantal: root.grid.cardCount
        kaartModel: root.grid.cardRows
        versie: root.grid.version
        kolommen: root.grid.kolommen
        kolomBreedte: root.grid.kolomBreedte
        aantalLabel: count => root.grid.bonnenAantal(count)
        urgentieVoor: (eerste, aantal) => root.grid.urgentieVan(eerste, aantal)

        kaartBouwer: Component {
            KdsOrderCard {
                id: card
                // The column's holder gives the index and the row: the card follows its own row only.
                readonly property int kaartIndex: parent && parent.kaartIndex !== undefined ? parent.kaartIndex : -1
                readonly property var rij: parent && parent.kaartRij ? parent.kaartRij : null
                readonly property string orderId: view.orderId || ""
                sectionState: sectionen
                // The card takes the column width and height limit through its view.
                view: rij && rij.view ? rij.view : root.grid.cardView(-1, 0, 0)
                klok: rij ? rij.klok : null
                onTapLine: lineId => root.grid.tapLine(orderId, lineId)
                onLongPressLine: (lineId, globalX, globalY) => {
                    const punt = regelMenu.parent.mapFromGlobal(globalX, globalY);
                    root.grid.longPressLine(orderId, lineId, punt.x, punt.y);
                }
                // A tap that comes before the redraw of the card's last one acts after it (the model keeps it).
                onAllDone: root.grid.cardButton(orderId, "allDone")
                onServe: root.grid.cardButton(orderId, "serve")
                onStageAll: root.grid.cardButton(orderId, "stageAll")
                onServeStaged: root.grid.cardButton(orderId, "serveStaged")
                onOpenFullTicket: root.grid.openFullTicket(orderId)
            }
        }
    }

    KdsTotalsPanel {
        id: totals
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 320
        visible: root.grid.totalsShown
        grid: root.grid
    }

    // ---- Line menu, at the press point ----
    Popup {
        id: regelMenu
        parent: T.Overlay.overlay
        x: root.grid.menuX
        y: root.grid.menuY
        margins: 8
        padding: 0
        width: 320
        visible: root.grid.menuOpen
        onClosed: root.grid.closeMenu()

        background: Rectangle {
            radius: 12
            color: Theme.surfaceContainerHigh
            border.width: 1
            border.color: Theme.outlineVariant
        }

        contentItem: Column {
            objectName: "kds-regelmenu"
            topPadding: 4
            bottomPadding: 4

            Label {
                objectName: "kds-regelmenu-kop"
                width: regelMenu.width
                height: 40
                leftPadding: 16
                rightPadding: 16
                verticalAlignment: Text.AlignVCenter
                text: root.grid.menuHeader
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            Rectangle {
                width: regelMenu.width
                height: 1
                color: Theme.divider
            }
            Repeater {
                model: root.grid.menuEntries

                Rectangle {
                    id: entry
                    required property var modelData
                    objectName: modelData.objectName
                    width: regelMenu.width
                    height: 56
                    color: entryTap.pressed ? Theme.surfaceContainerHighest : "transparent"

                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 14

                        Label {
                            width: 30
                            horizontalAlignment: Text.AlignHCenter
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.modelData.icon
                            color: Theme.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: 26
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.modelData.label
                            color: Theme.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: 18
                            font.weight: Font.DemiBold
                        }
                    }
                    MouseArea {
                        id: entryTap
                        anchors.fill: parent
                        onClicked: root.grid.chooseMenuEntry(entry.modelData.value)
                    }
                }
            }
        }
    }

    // ---- Partial-ready dialog ----
    Popup {
        id: deelGereed
        parent: T.Overlay.overlay
        anchors.centerIn: T.Overlay.overlay
        modal: true
        padding: 24
        width: 420
        visible: root.grid.partialOpen
        onClosed: root.grid.partialCancel()

        background: Rectangle {
            radius: 16
            color: Theme.surface
        }

        contentItem: Column {
            objectName: "kds-deel-gereed"
            spacing: 20

            Label {
                objectName: "kds-deel-gereed-titel"
                width: parent.width
                text: root.grid.partialTitle
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 24

                KdsRondeKnop {
                    objectName: "kds-deel-gereed-min"
                    anchors.verticalCenter: parent.verticalCenter
                    teken: "\u2212"
                    enabled: root.grid.partialMinusEnabled
                    onClicked: root.grid.partialMinus()
                }
                Label {
                    objectName: "kds-deel-gereed-aantal"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.grid.partialCountText
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 28
                    font.weight: Font.ExtraBold
                }
                KdsRondeKnop {
                    objectName: "kds-deel-gereed-plus"
                    anchors.verticalCenter: parent.verticalCenter
                    teken: "+"
                    enabled: root.grid.partialPlusEnabled
                    onClicked: root.grid.partialPlus()
                }
            }
            Row {
                anchors.right: parent.right
                spacing: 8

                FlatButton {
                    objectName: "kds-deel-gereed-annuleren"
                    text: root.grid.cancelLabel
                    font.pixelSize: 16
                    onClicked: root.grid.partialCancel()
                }
                PrimaryButton {
                    objectName: "kds-deel-gereed-opslaan"
                    text: root.grid.saveLabel
                    font.pixelSize: 16
                    onClicked: root.grid.partialSave()
                }
            }
        }
    }

    // ---- Full-ticket dialog: the whole ticket, read-only ----
    Popup {
        id: volledigeBon
        parent: T.Overlay.overlay
        anchors.centerIn: T.Overlay.overlay
        modal: true
        padding: 20
        readonly property size maat: root.grid.fullTicketSize(parent ? parent.width : 0,
                                                               parent ? parent.height : 0)
        width: maat.width
        height: Math.min(maat.height, bonKolom.implicitHeight + topPadding + bottomPadding)
        visible: root.grid.fullTicketOpen
        onClosed: root.grid.closeFullTicket()

        background: Rectangle {
            radius: 16
            color: Theme.surface
        }

        contentItem: Column {
            id: bonKolom
            objectName: "kds-volledige-bon"
            spacing: 12

            Item {
                width: parent.width
                height: 44

                Label {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.grid.fullTicketTitle
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 18
                    font.weight: Font.Bold
                }
                KdsRondeKnop {
                    objectName: "kds-volledige-bon-sluiten"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    teken: "\u2715"
                    onClicked: root.grid.closeFullTicket()
                }
            }
            Flickable {
                width: parent.width
                height: Math.min(volledigeKaart.height, Math.max(0, volledigeBon.maat.height
                                 - volledigeBon.topPadding - volledigeBon.bottomPadding - 56))
                contentWidth: width
                contentHeight: volledigeKaart.height
                clip: true
                flickableDirection: Flickable.VerticalFlick
                boundsBehavior: Flickable.StopAtBounds

                Loader {
                    id: volledigeKaart
                    anchors.horizontalCenter: parent.horizontalCenter
                    active: root.grid.fullTicketOpen
                    sourceComponent: KdsOrderCard {
                        objectName: "kds-volledige-bon-kaart"
                        view: root.grid.fullTicketView
                    }
                }
            }
        }
    }
}
