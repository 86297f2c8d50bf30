import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls

import Venquil.Sales

// The main register's pairing code for a new extra register: the code in large digits, how long it is
// valid or why there is none, "Nieuwe code" for a user who may manage devices, and "Sluiten".
Dialog {
    id: dialog
    objectName: "kassa-koppelen-dialoog"
    required property KassaKoppelenDialoogModel viewModel

    modal: true
    anchors.centerIn: T.Overlay.overlay
    closePolicy: Popup.NoAutoClose
    padding: Theme.spacingLarge
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontSizeBody
    visible: viewModel.open

    background: Rectangle {
        radius: Theme.radius * 2
        color: Theme.card
        border.width: 1
        border.color: Theme.divider
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    header: Label {
        objectName: "kassa-koppelen-titel"
        text: dialog.viewModel.titel
        color: Theme.onSurface
        font.pixelSize: Theme.fontSizeTitle
        font.weight: Font.DemiBold
        leftPadding: Theme.spacingLarge
        rightPadding: Theme.spacingLarge
        topPadding: Theme.spacingLarge
    }

    // Within the window: a long list of waiting registers scrolls between the title and the buttons.
    height: Math.min(implicitHeight, (T.Overlay.overlay ? T.Overlay.overlay.height : 720) - 2 * Theme.spacing)

    contentItem: Flickable {
        id: inhoud
        implicitWidth: kolom.implicitWidth + Theme.spacing
        implicitHeight: kolom.implicitHeight
        contentWidth: width
        contentHeight: kolom.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: inhoud.contentHeight > inhoud.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        Column {
            id: kolom
            spacing: Theme.spacing

            Label {
                objectName: "kassa-koppelen-uitleg"
                width: Theme.dialogBodyMaxWidth
                text: dialog.viewModel.uitleg
                color: Theme.onSurface
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "kassa-koppelen-code"
                width: Theme.dialogBodyMaxWidth
                visible: dialog.viewModel.code !== ""
                horizontalAlignment: Text.AlignHCenter
                text: dialog.viewModel.code
                color: Theme.onSurface
                font.pixelSize: Theme.fontSizeHeadline * 2
                font.weight: Font.DemiBold
                font.letterSpacing: 4
            }
            Label {
                objectName: "kassa-koppelen-geldig-tot"
                width: Theme.dialogBodyMaxWidth
                visible: dialog.viewModel.geldigTot !== ""
                horizontalAlignment: Text.AlignHCenter
                text: dialog.viewModel.geldigTot
                color: Theme.mutedText
            }
            Label {
                objectName: "kassa-koppelen-melding"
                width: Theme.dialogBodyMaxWidth
                visible: dialog.viewModel.melding !== ""
                text: dialog.viewModel.melding
                color: Theme.error
                wrapMode: Text.Wrap
            }
            Repeater {
                model: dialog.viewModel.verzoeken
                delegate: Rectangle {
                    id: verzoek
                    required property var modelData
                    required property int index
                    objectName: "kassa-koppelen-verzoek-" + index
                    width: Theme.dialogBodyMaxWidth
                    height: verzoekKolom.implicitHeight + 2 * Theme.spacing
                    radius: Theme.radius
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.warning

                    Column {
                        id: verzoekKolom
                        x: Theme.spacing
                        y: Theme.spacing
                        width: parent.width - 2 * Theme.spacing
                        spacing: Theme.spacingSmall

                        Label {
                            objectName: "kassa-koppelen-verzoek-vraag-" + verzoek.index
                            width: parent.width
                            text: verzoek.modelData.vraag
                            textFormat: Text.PlainText
                            color: Theme.onSurface
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                        Label {
                            objectName: "kassa-koppelen-verzoek-naam-" + verzoek.index
                            width: parent.width
                            visible: verzoek.modelData.naam !== ""
                            text: verzoek.modelData.naam
                            textFormat: Text.PlainText
                            color: Theme.onSurface
                            wrapMode: Text.Wrap
                        }
                        Row {
                            spacing: Theme.spacingSmall
                            visible: verzoek.modelData.kanBeantwoorden
                            SecondaryButton {
                                objectName: "kassa-koppelen-weigeren-" + verzoek.index
                                text: dialog.viewModel.weigerenTekst
                                onClicked: dialog.viewModel.weigeren(verzoek.index)
                            }
                            PrimaryButton {
                                objectName: "kassa-koppelen-toestaan-" + verzoek.index
                                text: dialog.viewModel.toestaanTekst
                                onClicked: dialog.viewModel.toestaan(verzoek.index)
                            }
                        }
                    }
                }
            }
            Label {
                objectName: "kassa-koppelen-pogingen"
                width: Theme.dialogBodyMaxWidth
                visible: dialog.viewModel.pogingen !== ""
                text: dialog.viewModel.pogingen
                color: Theme.mutedText
                wrapMode: Text.Wrap
            }
        }
    }

    footer: RowLayout {
        spacing: Theme.spacingSmall

        Item {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingLarge - parent.spacing
        }
        SecondaryButton {
            objectName: "kassa-koppelen-vernieuwen"
            Layout.bottomMargin: Theme.spacing
            visible: dialog.viewModel.vernieuwZichtbaar
            enabled: !dialog.viewModel.bezig
            text: Theme.iconRefresh + "  " + dialog.viewModel.vernieuwTekst
            onClicked: dialog.viewModel.vernieuw()
        }
        PrimaryButton {
            objectName: "kassa-koppelen-sluiten"
            Layout.rightMargin: Theme.spacingLarge
            Layout.bottomMargin: Theme.spacing
            text: dialog.viewModel.sluitTekst
            onClicked: dialog.viewModel.sluit()
        }
    }
}
