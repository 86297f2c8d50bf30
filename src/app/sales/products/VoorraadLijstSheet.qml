import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Sales

// "Voorraad melden": the products that deviate (sold out first), each with "Op voorraad", "Alles weer op
// voorraad", and the choice articles as chips that open the report sheet. Follows the stock states while
// it is shown.
Popup {
    id: sheet
    objectName: "voorraad-lijst-sheet"
    required property PosPageDialogs dialogs
    readonly property bool heeftRegels: sheet.dialogs.lijstRegels.length > 0

    parent: T.Overlay.overlay
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, 640) : 640
    height: parent ? Math.min(parent.height * 0.85, implicitHeight) : implicitHeight
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: Theme.spacingLarge
    visible: true
    onClosed: sheet.dialogs.closeLijst()

    background: Rectangle {
        color: Theme.surface
        radius: 20
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacing
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: sheet.dialogs.texts.lijstTitle
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.Bold
            }
            FlatButton {
                objectName: "voorraad-lijst-sluiten"
                text: "\u2715"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                onClicked: sheet.dialogs.closeLijst()
            }
        }

        Flickable {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: bodyColumn.implicitHeight
            contentHeight: bodyColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: bodyColumn
                width: body.width
                spacing: Theme.spacingSmall

                Label {
                    objectName: "voorraad-lijst-kop"
                    visible: sheet.heeftRegels
                    text: sheet.dialogs.lijstKop
                    color: Theme.mutedText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                }
                Label {
                    objectName: "voorraad-lijst-leeg"
                    Layout.fillWidth: true
                    visible: !sheet.heeftRegels
                    text: sheet.dialogs.lijstEmptyText
                    wrapMode: Text.WordWrap
                    color: Theme.mutedText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                }

                Repeater {
                    model: sheet.dialogs.lijstRegels
                    delegate: ColumnLayout {
                        id: row
                        required property var modelData
                        required property int index
                        objectName: "voorraad-lijst-" + modelData.productId
                        Layout.fillWidth: true
                        spacing: 0
                        Rectangle {
                            visible: row.index > 0
                            Layout.fillWidth: true
                            implicitHeight: 1
                            color: Theme.divider
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.topMargin: Theme.spacingSmall
                            Layout.bottomMargin: Theme.spacingSmall
                            spacing: Theme.spacing
                            Label {
                                text: row.modelData.soldOut ? "\u2298" : "\u25D4"
                                color: row.modelData.soldOut ? Theme.error : Theme.warning
                                font.pixelSize: 24
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    objectName: "voorraad-lijst-naam-" + row.modelData.productId
                                    Layout.fillWidth: true
                                    text: row.modelData.naam
                                    color: Theme.onSurface
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSizeSubtitle
                                    elide: Text.ElideRight
                                }
                                Label {
                                    objectName: "voorraad-lijst-ondertitel-" + row.modelData.productId
                                    Layout.fillWidth: true
                                    text: row.modelData.ondertitel
                                    color: Theme.mutedText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSizeCaption
                                    elide: Text.ElideRight
                                }
                            }
                            FlatButton {
                                objectName: "voorraad-lijst-op-voorraad-" + row.modelData.productId
                                text: sheet.dialogs.texts.lijstOpVoorraad
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeBody
                                onClicked: sheet.dialogs.vraagOpVoorraad(row.modelData.productId)
                            }
                        }
                    }
                }

                ColumnLayout {
                    objectName: "voorraad-keuze-artikelen"
                    visible: sheet.dialogs.lijstKeuzes.length > 0
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacing
                    spacing: Theme.spacingSmall
                    Label {
                        text: sheet.dialogs.texts.keuzeTitel
                        color: Theme.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.weight: Font.Bold
                    }
                    Label {
                        Layout.fillWidth: true
                        text: sheet.dialogs.texts.keuzeUitleg
                        wrapMode: Text.WordWrap
                        color: Theme.mutedText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeCaption
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: sheet.dialogs.lijstKeuzes
                            delegate: T.Button {
                                id: chip
                                required property var modelData
                                objectName: "voorraad-keuze-" + modelData.productId
                                readonly property color tint: modelData.status === "soldOut"
                                                              ? Theme.error
                                                              : (modelData.status === "low" ? Theme.warning : Theme.onSurface)
                                implicitHeight: 40
                                implicitWidth: chipRow.implicitWidth + 2 * Theme.spacing
                                onClicked: sheet.dialogs.kiesKeuze(modelData.productId)
                                background: Rectangle {
                                    radius: 8
                                    color: chip.down ? Theme.surfaceContainerHigh : Theme.surfaceContainerLow
                                    border.width: 1
                                    border.color: Theme.outlineVariant
                                }
                                contentItem: Item {
                                    RowLayout {
                                        id: chipRow
                                        anchors.centerIn: parent
                                        spacing: 6
                                        Label {
                                            visible: chip.modelData.status !== "inStock"
                                            text: chip.modelData.status === "soldOut" ? "\u2298" : "\u25D4"
                                            color: chip.tint
                                            font.pixelSize: 18
                                        }
                                        Label {
                                            text: chip.modelData.label
                                            color: Theme.onSurface
                                            font.family: Theme.fontFamily
                                            font.pixelSize: Theme.fontSizeBody
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        Button {
            id: allesButton
            objectName: "voorraad-lijst-alles-op-voorraad"
            visible: sheet.heeftRegels
            Layout.fillWidth: true
            implicitHeight: 52
            text: "\u21BA  " + sheet.dialogs.texts.lijstAllesOpVoorraad
            onClicked: sheet.dialogs.vraagAllesOpVoorraad()
            contentItem: Label {
                text: allesButton.text
                color: Theme.onPrimary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeSubtitle
                font.weight: Font.DemiBold
            }
            background: Rectangle {
                radius: 12
                color: Theme.primary
                opacity: allesButton.down ? 0.85 : 1.0
            }
        }
    }
}
