import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The users tab: the list beside (or, narrow, before) the detail of the selected user, and the dialogs to
// add a user and to confirm a deactivation. Every rule lives in UsersTabModel.
Item {
    id: root
    objectName: "users-tab"
    property UsersPageModel pageModel: null

    UsersTabModel {
        id: tab
        pageModel: root.pageModel
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: tab.loading
        running: tab.loading
    }
    Label {
        objectName: "users-load-error"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: !tab.loading && tab.error !== ""
        text: tab.error
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        color: Theme.error
    }

    VenquilAdminMasterDetail {
        anchors.fill: parent
        visible: !tab.loading && tab.error === ""
        masterWidth: 280
        backLabel: "Terug naar de gebruikers"
        backKey: "users-detail-terug"
        showDetail: tab.hasSelection
        onBack: tab.back()
        master: Component {
            ColumnLayout {
                spacing: 0
                UsersCentraalMelding {
                    Layout.fillWidth: true
                    visible: tab.melding !== ""
                    text: tab.melding
                }
                UsersFilledButton {
                    objectName: "users-add-button"
                    Layout.fillWidth: true
                    Layout.margins: 12
                    text: "+  Gebruiker toevoegen"
                    enabled: tab.canEdit
                    onClicked: tab.openCreate()
                }
                Rectangle {
                    Layout.fillWidth: true
                    height: 1
                    color: Theme.divider
                }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Label {
                        anchors.centerIn: parent
                        visible: tab.rows.length === 0
                        text: "Nog geen gebruikers."
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        color: Theme.mutedText
                    }
                    ListView {
                        objectName: "users-list"
                        ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                        anchors.fill: parent
                        clip: true
                        model: tab.rows
                        delegate: UsersListRow {
                            required property var modelData
                            objectName: "users-row-" + modelData.id
                            width: ListView.view.width
                            icon: modelData.manager ? "\u263A" : "\u2616"
                            title: modelData.title
                            subtitle: modelData.subtitle
                            selected: modelData.selected
                            onTapped: tab.select(modelData.id)
                        }
                    }
                }
            }
        }
        detail: Component {
            Item {
                Label {
                    anchors.centerIn: parent
                    visible: !tab.hasSelection
                    text: "Kies een gebruiker uit de lijst."
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.mutedText
                }
                Flickable {
                    anchors.fill: parent
                    visible: tab.hasSelection
                    contentHeight: panel.implicitHeight + 48
                    clip: true
                    ColumnLayout {
                        id: panel
                        objectName: "user-detail-panel"
                        x: Math.max(24, (parent.width - width) / 2)
                        y: 24
                        width: Math.min(480, root.width - 48)
                        spacing: 12
                        PosTextController {
                            id: nameText
                            text: tab.detailName
                        }
                        PosTextController {
                            id: pinText
                            text: tab.detailPin
                        }
                        Label {
                            objectName: "user-detail-title"
                            Layout.fillWidth: true
                            text: tab.detailTitle
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeHeadline
                            font.weight: Font.Bold
                            color: Theme.onSurface
                        }
                        PosTextFormField {
                            objectName: "user-detail-name-field"
                            Layout.fillWidth: true
                            label: "Weergavenaam"
                            controller: nameText
                            enabled: tab.detailEditable
                            onChanged: text => tab.detailName = text
                        }
                        ComboBox {
                            objectName: "user-detail-role-field"
                            Layout.fillWidth: true
                            model: tab.detailRoleChoices
                            textRole: "label"
                            valueRole: "value"
                            currentIndex: tab.detailRoleIndex
                            enabled: tab.detailEditable
                            font.family: Theme.fontFamily
                            onActivated: index => tab.detailRole = tab.detailRoleChoices[index].value
                        }
                        PosIntFormField {
                            objectName: "user-detail-pin-field"
                            Layout.fillWidth: true
                            label: tab.detailPinLabel
                            controller: pinText
                            obscure: true
                            enabled: tab.detailEditable
                            onChanged: text => tab.detailPin = text
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    text: "Actief"
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSizeBody
                                    color: Theme.onSurface
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: "Inactieve gebruikers kunnen niet aanmelden."
                                    wrapMode: Text.Wrap
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSizeCaption
                                    color: Theme.mutedText
                                }
                            }
                            Switch {
                                objectName: "user-detail-active-switch"
                                checked: tab.detailActive
                                enabled: tab.detailEditable
                                onToggled: tab.detailActive = checked
                            }
                        }
                        UsersFilledButton {
                            objectName: "user-detail-save"
                            Layout.fillWidth: true
                            text: "Opslaan"
                            busy: tab.detailSaving
                            enabled: tab.detailEditable
                            onClicked: tab.save()
                        }
                        UsersFilledButton {
                            objectName: "user-detail-deactivate"
                            Layout.fillWidth: true
                            Layout.topMargin: 10 - panel.spacing
                            visible: tab.showDeactivate
                            outlined: true
                            fill: Theme.error
                            text: "Gebruiker deactiveren"
                            enabled: !tab.detailSaving
                            onClicked: tab.askDeactivate()
                        }
                    }
                }
            }
        }
    }

    UsersCreateUserDialog {
        tab: tab
    }

    Dialog {
        id: confirm
        objectName: "user-deactivate-dialog"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        visible: tab.confirmDeactivateOpen
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: VenquilAdmin.venquilAdminDialogWidth(parent ? parent.width : 420, 420)
        padding: 24
        onClosed: tab.answerDeactivate(false)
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
                text: "Gebruiker deactiveren"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Label {
                objectName: "user-deactivate-text"
                Layout.fillWidth: true
                text: tab.confirmDeactivateText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onSurface
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                UsersFilledButton {
                    objectName: "user-deactivate-cancel"
                    outlined: true
                    text: "Annuleren"
                    onClicked: tab.answerDeactivate(false)
                }
                UsersFilledButton {
                    objectName: "user-deactivate-confirm"
                    text: "Deactiveren"
                    onClicked: tab.answerDeactivate(true)
                }
            }
        }
    }
}
