import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Sales

// What to report for one product: sold out, nearly out (asks how many are left first) or back in stock
// (not for a product that is in stock). Closing the sheet reports nothing.
Popup {
    id: sheet
    objectName: "voorraad-meld-sheet"
    required property PosPageDialogs dialogs

    parent: T.Overlay.overlay
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, 560) : 560
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: Theme.spacingLarge
    visible: true
    onClosed: sheet.dialogs.cancelMeld()

    background: Rectangle {
        color: Theme.surface
        radius: 20
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    component Tegel: T.Button {
        id: tile
        required property string glyph
        required property string uitleg
        required property color tint
        required property bool chosen
        Layout.fillWidth: true
        implicitHeight: tileRow.implicitHeight + 2 * Theme.spacing
        background: Rectangle {
            radius: 12
            color: tile.chosen ? Qt.rgba(tile.tint.r, tile.tint.g, tile.tint.b, 0.14)
                               : Theme.surfaceContainer
            border.width: tile.chosen ? 2 : 1
            border.color: tile.chosen ? tile.tint : Theme.outlineVariant
            opacity: tile.down ? 0.85 : 1.0
        }
        contentItem: Item {
            RowLayout {
                id: tileRow
                anchors.fill: parent
                anchors.leftMargin: Theme.spacing
                anchors.rightMargin: Theme.spacing
                spacing: Theme.spacing
                Label {
                    text: tile.glyph
                    color: tile.enabled ? tile.tint : Theme.mutedText
                    font.pixelSize: 26
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: tile.text
                        color: tile.enabled ? Theme.onSurface : Theme.mutedText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.weight: Font.Medium
                    }
                    Label {
                        Layout.fillWidth: true
                        text: tile.uitleg
                        wrapMode: Text.WordWrap
                        color: Theme.mutedText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeCaption
                    }
                }
                Label {
                    visible: tile.chosen
                    text: "\u2713"
                    color: tile.tint
                    font.pixelSize: 22
                    font.weight: Font.Bold
                }
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacing
        Label {
            objectName: "voorraad-meld-naam"
            Layout.fillWidth: true
            text: sheet.dialogs.meldProductName
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeHeadline
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
        Label {
            objectName: "voorraad-meld-status"
            Layout.fillWidth: true
            text: sheet.dialogs.meldHuidig
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
        }
        Tegel {
            objectName: "voorraad-meld-uitverkocht"
            text: sheet.dialogs.texts.meldSoldOut
            glyph: "\u2298"
            uitleg: sheet.dialogs.texts.meldSoldOutUitleg
            tint: Theme.error
            chosen: sheet.dialogs.meldStatus === "soldOut"
            onClicked: sheet.dialogs.chooseMeld("soldOut", "")
        }
        Tegel {
            id: lowTile
            objectName: "voorraad-meld-bijna-op"
            text: sheet.dialogs.texts.meldLow
            glyph: "\u25D4"
            uitleg: sheet.dialogs.texts.meldLowUitleg
            tint: Theme.warning
            chosen: sheet.dialogs.meldStatus === "low"
            onClicked: PosInputDialogs.showPosNumericInput(sheet.contentItem, {
                title: sheet.dialogs.meldTelVraag,
                helperText: sheet.dialogs.texts.meldTelUitleg,
                initialValue: sheet.dialogs.meldCount,
                confirmLabel: sheet.dialogs.texts.meldTelBevestig,
                useRootNavigator: false
            }, value => {
                if (value !== undefined)
                    sheet.dialogs.chooseMeld("low", value)
            })
        }
        Tegel {
            objectName: "voorraad-meld-op-voorraad"
            text: sheet.dialogs.texts.meldInStock
            glyph: "\u2714"
            uitleg: sheet.dialogs.texts.meldInStockUitleg
            tint: Theme.success
            chosen: sheet.dialogs.meldStatus === "inStock"
            enabled: sheet.dialogs.meldStatus !== "inStock"
            onClicked: sheet.dialogs.chooseMeld("inStock", "")
        }
        FlatButton {
            objectName: "voorraad-meld-annuleren"
            Layout.alignment: Qt.AlignRight
            text: sheet.dialogs.texts.meldCancel
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            onClicked: sheet.dialogs.cancelMeld()
        }
    }
}
