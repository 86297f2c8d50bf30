import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Backoffice

// The location Z panel: closes every register of the location at once through the coordinator and shows
// its progress. Everything it shows comes from the page model.
Item {
    id: panel
    property KassaAfsluitingPageModel model: null
    implicitHeight: content.implicitHeight

    Column {
        id: content
        width: panel.width
        spacing: 8

        Label {
            objectName: "closeout-locatie-toelichting"
            visible: panel.model && panel.model.locationZMode === "toelichting"
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Dit overzicht sluit niets af. Afsluiten doe je per kassa: kies hierboven \"Deze kassa\" en druk daar het Z-rapport af. Elke kassa heeft een eigen kasboek en sluit zichzelf af."
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.mutedText
        }
        Label {
            objectName: "closeout-locatie-z-kas-aan"
            visible: panel.model && panel.model.locationZMode === "kasAan"
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Locatiebreed afsluiten kan niet zolang kas-tellen aan staat: elke kassa heeft een eigen lade die ter plekke geteld moet worden. Sluit elke kassa apart af via \"Deze kassa\"."
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.mutedText
        }
        Rectangle {
            objectName: "closeout-locatie-z-card"
            visible: panel.model && panel.model.locationZMode === "card"
            width: parent.width
            height: visible ? card.implicitHeight + 24 : 0
            radius: Theme.radius
            color: Theme.surfaceContainerHighest
            Column {
                id: card
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                spacing: 8
                Label {
                    text: "Hele locatie afsluiten"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeSubtitle
                    font.weight: Font.Bold
                    color: Theme.onSurface
                }
                Label {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: panel.model ? panel.model.locationZCardText : ""
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.mutedText
                }
                UsersFilledButton {
                    objectName: "closeout-locatie-z-button"
                    text: panel.model && panel.model.locationZRunning ? "Bezig met afsluiten…" : "Hele locatie afsluiten (Z)"
                    busy: false
                    enabled: panel.model && panel.model.canRunZ && !panel.model.locationZRunning
                    onClicked: panel.model.askLocationZ()
                    BusyIndicator {
                        visible: panel.model && panel.model.locationZRunning
                        running: visible
                        width: 18
                        height: 18
                        anchors.left: parent.left
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Repeater {
                    model: panel.model && panel.model.locationZHasRun ? panel.model.locationZRows : []
                    delegate: RowLayout {
                        required property var modelData
                        objectName: "closeout-locatie-z-rij-" + modelData.index
                        width: card.width
                        spacing: 8
                        readonly property color tone: modelData.tone === "accent" ? Theme.primary
                                                    : modelData.tone === "error" ? Theme.error : Theme.mutedText
                        Label {
                            text: modelData.symbol
                            font.pixelSize: Theme.fontSizeSubtitle
                            color: parent.tone
                        }
                        Column {
                            Layout.fillWidth: true
                            Label {
                                width: parent.width
                                elide: Text.ElideRight
                                text: modelData.label
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeBody
                                font.weight: Font.DemiBold
                                color: Theme.onSurface
                            }
                            Label {
                                visible: modelData.message.length > 0
                                width: parent.width
                                wrapMode: Text.WordWrap
                                text: modelData.message
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeCaption
                                color: Theme.mutedText
                            }
                        }
                        Label {
                            text: modelData.word
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            font.weight: Font.DemiBold
                            color: parent.tone
                        }
                    }
                }
                Label {
                    objectName: "closeout-locatie-z-klaar"
                    visible: panel.model && panel.model.locationZEndKind === "klaar"
                    text: "\u2714  " + (panel.model ? panel.model.locationZEndText : "")
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    font.weight: Font.Bold
                    color: Theme.primary
                }
                Rectangle {
                    objectName: "closeout-locatie-z-samenvatting"
                    visible: panel.model && (panel.model.locationZEndKind === "running" || panel.model.locationZEndKind === "outstanding")
                    readonly property bool boxed: panel.model && panel.model.locationZEndKind === "outstanding"
                    property alias text: summary.text
                    width: parent.width
                    height: visible ? summary.implicitHeight + (boxed ? 16 : 0) : 0
                    radius: Theme.radius
                    color: boxed ? Theme.errorContainer : "transparent"
                    Label {
                        id: summary
                        anchors.fill: parent
                        anchors.margins: parent.boxed ? 8 : 0
                        wrapMode: Text.WordWrap
                        text: (parent.boxed ? "\u25F7  " : "") + (panel.model ? panel.model.locationZEndText : "")
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        font.weight: Font.DemiBold
                        color: parent.boxed ? Theme.onErrorContainer : Theme.mutedText
                    }
                }
                UsersFilledButton {
                    objectName: "closeout-locatie-z-retry"
                    visible: panel.model && panel.model.locationZRetryVisible
                    outlined: true
                    text: Theme.iconRefresh + "  Nu opnieuw proberen"
                    enabled: panel.model && panel.model.canRunZ
                    onClicked: panel.model.retryLocationZ()
                }
            }
        }
    }

    Connections {
        target: panel.model
        function onLocationZConfirmRequested() { confirm.open() }
    }

    Dialog {
        id: confirm
        objectName: "closeout-locatie-z-dialog"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.CloseOnEscape
        padding: 24
        readonly property real windowWidth: parent ? parent.width : 420
        readonly property var inset: VenquilAdmin.venquilAdminDialogInset(windowWidth)
        readonly property real bodyWidth: VenquilAdmin.venquilAdminDialogWidth(windowWidth, 460)
        leftMargin: inset.left
        topMargin: inset.top
        rightMargin: inset.right
        bottomMargin: inset.bottom
        background: Rectangle {
            radius: 16
            color: Theme.card
        }
        T.Overlay.modal: Rectangle {
            color: Theme.shadow
        }
        contentItem: ColumnLayout {
            width: confirm.bodyWidth
            spacing: 10
            Label {
                text: "Hele locatie afsluiten?"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Label {
                objectName: "closeout-locatie-z-online-offline"
                text: panel.model ? panel.model.confirmCounts : ""
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Label {
                visible: panel.model && panel.model.confirmOffline.length > 0
                text: "Deze kassa’s staan nu offline:"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onSurface
            }
            Repeater {
                model: panel.model ? panel.model.confirmOffline : []
                delegate: Label {
                    required property string modelData
                    required property int index
                    objectName: "closeout-locatie-z-offline-" + index
                    text: "• " + modelData
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.onSurface
                }
            }
            Label {
                Layout.preferredWidth: confirm.bodyWidth
                wrapMode: Text.WordWrap
                text: panel.model && panel.model.confirmOffline.length > 0
                      ? "De online kassa’s sluiten nu af. De offline kassa’s krijgen een openstaande opdracht en sluiten automatisch af zodra ze weer online komen."
                      : "Alle kassa’s zijn online. Ze sluiten allemaal zichzelf af (eigen Z-rapport) en staan daarna op 0."
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: panel.model && panel.model.confirmOffline.length > 0 ? Theme.mutedText : Theme.onSurface
            }
            Flow {
                Layout.preferredWidth: confirm.bodyWidth
                spacing: 8
                layoutDirection: Qt.RightToLeft
                UsersFilledButton {
                    objectName: "closeout-locatie-z-confirm"
                    text: panel.model ? panel.model.confirmLabel : ""
                    onClicked: {
                        confirm.close()
                        panel.model.startLocationZ()
                    }
                }
                UsersFilledButton {
                    objectName: panel.model ? panel.model.confirmCancelKey : ""
                    outlined: true
                    text: panel.model ? panel.model.confirmCancelLabel : ""
                    onClicked: confirm.close()
                }
            }
        }
    }
}
