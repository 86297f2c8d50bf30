import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Sales

// The kiosk checkout dialog: the order once more, where the guest eats (when asked), "Betaal met pin" and
// "Nog iets toevoegen". A tap outside dismisses it.
Dialog {
    id: dialog
    objectName: "kiosk-checkout-dialog"
    required property KioskCheckoutDialogModel dialogModel
    required property PosKioskLayerModel model
    readonly property var maten: model.afrekenMaten(T.Overlay.overlay ? T.Overlay.overlay.width : 1280,
                                                    T.Overlay.overlay ? T.Overlay.overlay.height : 800)

    modal: true
    anchors.centerIn: T.Overlay.overlay
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: maten.breedte
    height: Math.min(implicitHeight, maten.maxHoogte)
    padding: 24
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody
    visible: dialogModel.open
    onClosed: dialogModel.sluitZonderKeuze()

    background: Rectangle {
        radius: 24
        color: Theme.card
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    header: RowLayout {
        spacing: Theme.spacing
        Label {
            objectName: "kiosk-checkout-title"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.topMargin: 20
            text: dialog.dialogModel.titel
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: dialog.maten.breed ? 32 : 26
            font.weight: Font.Black
            elide: Text.ElideRight
        }
        ToolButton {
            objectName: "kiosk-checkout-close"
            Layout.rightMargin: 16
            Layout.topMargin: 16
            Layout.preferredWidth: 52
            Layout.preferredHeight: 52
            text: "\u2715"
            font.pixelSize: 22
            ToolTip.visible: hovered
            ToolTip.text: dialog.dialogModel.terugTekst
            onClicked: dialog.dialogModel.terug()
        }
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacing

        ListView {
            id: regels
            objectName: "kiosk-checkout-lines"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            Layout.minimumHeight: Math.min(contentHeight, 72)
            clip: true
            model: dialog.dialogModel.regels
            boundsBehavior: Flickable.StopAtBounds
            delegate: Item {
                id: regel
                required property var modelData
                required property int index
                width: ListView.view.width
                height: bonRegel.implicitHeight
                Rectangle {
                    visible: regel.index > 0
                    anchors.top: parent.top
                    width: parent.width
                    height: 1
                    color: Theme.divider
                }
                KioskBonRegel {
                    id: bonRegel
                    width: parent.width
                    line: regel.modelData
                    controls: false
                    pictureEdge: dialog.maten.breed ? 64 : 52
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 2
            color: Theme.divider
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: dialog.dialogModel.totaalLabel
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: dialog.maten.breed ? 26 : 22
                font.bold: true
            }
            Label {
                objectName: "kiosk-checkout-total"
                text: dialog.dialogModel.totaalTekst
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: dialog.maten.totaalLetter
                font.weight: Font.Black
            }
        }

        ColumnLayout {
            visible: dialog.dialogModel.vraagBestelwijze
            Layout.fillWidth: true
            spacing: Theme.spacingSmall
            Label {
                text: dialog.dialogModel.vraagTekst
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: dialog.maten.breed ? 22 : 18
                font.bold: true
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing
                Repeater {
                    model: [
                        { code: "eat_in", label: dialog.dialogModel.hierEtenTekst, icon: "\u2615" },
                        { code: "take_away", label: dialog.dialogModel.meenemenTekst, icon: "\u25A2" }
                    ]
                    Button {
                        id: keuze
                        required property var modelData
                        readonly property bool gekozen: dialog.dialogModel.bestelwijze === modelData.code
                        objectName: "kiosk-checkout-mode-" + modelData.code
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: dialog.maten.keuzeHoogte
                        onClicked: dialog.dialogModel._kies(modelData.code)
                        contentItem: RowLayout {
                            spacing: Theme.spacingSmall
                            Item { Layout.fillWidth: true }
                            Label {
                                text: keuze.modelData.icon
                                color: keuze.gekozen ? dialog.model.accent : Theme.onSurface
                                font.pixelSize: dialog.maten.keuzeIcoon
                            }
                            Label {
                                text: keuze.modelData.label
                                color: keuze.gekozen ? dialog.model.accent : Theme.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: dialog.maten.breed ? 22 : 18
                                font.bold: true
                            }
                            Item { Layout.fillWidth: true }
                        }
                        background: Rectangle {
                            radius: 16
                            color: keuze.gekozen ? dialog.model.accentZacht : Theme.card
                            border.width: keuze.gekozen ? 2.5 : 1.2
                            border.color: keuze.gekozen ? dialog.model.accent : Theme.outlineVariant
                        }
                    }
                }
            }
        }

        Button {
            id: betaal
            objectName: "kiosk-checkout-pay"
            Layout.fillWidth: true
            Layout.preferredHeight: 72
            Layout.topMargin: Theme.spacingSmall
            enabled: dialog.dialogModel.betaalMag
            text: "\u25C9  " + dialog.dialogModel.betaalTekst
            onClicked: dialog.dialogModel.betaal()
            contentItem: Label {
                text: betaal.text
                color: dialog.model.opAccent
                font.family: Theme.fontFamily
                font.pixelSize: dialog.maten.breed ? 26 : 22
                font.weight: Font.Black
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 16
                color: dialog.model.accent
                opacity: betaal.enabled ? (betaal.down ? 0.85 : 1) : 0.4
            }
        }
        Button {
            id: toevoegen
            objectName: "kiosk-checkout-add-more"
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            flat: true
            text: dialog.dialogModel.toevoegenTekst
            onClicked: dialog.dialogModel.terug()
            contentItem: Label {
                text: toevoegen.text
                color: dialog.model.accent
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Item {}
        }
    }
}
