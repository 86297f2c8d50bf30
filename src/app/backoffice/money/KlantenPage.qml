import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The back-office page "Klanten": the customer list beside the editor of the chosen or a new customer,
// and the confirmation of a delete. Every rule lives in KlantenPageModel.
Rectangle {
    id: root
    objectName: "klanten-page"
    property VenquilBackofficeContext context: null
    color: Theme.surface

    KlantenPageModel {
        id: klanten
        context: root.context
    }

    VenquilAdminMasterDetail {
        anchors.fill: parent
        masterWidth: 300
        backLabel: "Terug naar de lijst"
        backKey: "klanten-detail-terug"
        showDetail: klanten.detailOpen
        onBack: klanten.back()
        master: Component {
            ColumnLayout {
                spacing: 8
                Label {
                    Layout.leftMargin: 16
                    Layout.topMargin: 16
                    text: "Klanten"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeHeadline
                    font.weight: Font.Bold
                    color: Theme.onSurface
                }
                PrimaryButton {
                    objectName: "klanten-nieuw"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    text: "+  Nieuwe klant"
                    enabled: klanten.magBewerken
                    onClicked: klanten.newCustomer()
                }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: klanten.loading && klanten.rows.length === 0
                        running: visible
                    }
                    Label {
                        objectName: "klanten-list-message"
                        anchors.centerIn: parent
                        width: parent.width - 32
                        visible: !klanten.loading && (klanten.listError !== "" || klanten.rows.length === 0)
                        text: klanten.listError !== "" ? klanten.listError : "Nog geen klanten."
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        color: klanten.listError !== "" ? Theme.error : Theme.mutedText
                    }
                    ListView {
                        objectName: "klanten-list"
                        anchors.fill: parent
                        clip: true
                        model: klanten.rows
                        delegate: MoneyListTile {
                            required property var modelData
                            objectName: "klant-" + modelData.id
                            width: ListView.view.width
                            title: modelData.title
                            subtitle: modelData.subtitle
                            selected: modelData.selected
                            onTapped: klanten.select(modelData.id)
                        }
                    }
                }
            }
        }
        detail: Component {
            Item {
                Label {
                    objectName: "klanten-detail-leeg"
                    anchors.centerIn: parent
                    visible: !klanten.editorShown
                    text: "Kies een klant of maak een nieuwe aan."
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.mutedText
                }
                Loader {
                    anchors.fill: parent
                    active: klanten.editorShown
                    sourceComponent: editor
                }
            }
        }
    }

    Component {
        id: editor
        KlantenEditor {
            model: klanten
        }
    }

    Dialog {
        objectName: "klant-verwijder-dialoog"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        visible: klanten.confirmDeleteOpen
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: VenquilAdmin.venquilAdminDialogWidth(parent ? parent.width : 420, 420)
        padding: 24
        onClosed: klanten.answerDelete(false)
        background: Rectangle {
            radius: 16
            color: Theme.card
        }
        T.Overlay.modal: Rectangle {
            color: Theme.shadow
        }
        contentItem: ColumnLayout {
            spacing: 16
            Label {
                Layout.fillWidth: true
                text: "Klant verwijderen"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Label {
                objectName: "klant-verwijder-tekst"
                Layout.fillWidth: true
                text: klanten.confirmDeleteText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onSurface
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                FlatButton {
                    objectName: "klant-verwijder-annuleren"
                    text: "Annuleren"
                    onClicked: klanten.answerDelete(false)
                }
                PrimaryButton {
                    objectName: "klant-verwijder-bevestig"
                    text: "Verwijderen"
                    onClicked: klanten.answerDelete(true)
                }
            }
        }
    }
}
