import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The roles tab: the list beside (or, narrow, before) the selected role with its permission checklist, and
// the dialog to add a role. Every rule lives in RolesTabModel.
Item {
    id: root
    objectName: "roles-tab"
    property UsersPageModel pageModel: null

    RolesTabModel {
        id: tab
        pageModel: root.pageModel
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: tab.loading
        running: tab.loading
    }
    Label {
        objectName: "roles-load-error"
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
        backLabel: "Terug naar de rollen"
        backKey: "roles-detail-terug"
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
                    objectName: "roles-add-button"
                    Layout.fillWidth: true
                    Layout.margins: 12
                    text: "+  Rol toevoegen"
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
                        text: "Nog geen rollen. Voeg een rol toe."
                        horizontalAlignment: Text.AlignHCenter
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        color: Theme.mutedText
                    }
                    ListView {
                        objectName: "roles-list"
                        anchors.fill: parent
                        clip: true
                        model: tab.rows
                        delegate: UsersListRow {
                            required property var modelData
                            objectName: "roles-row-" + modelData.id
                            width: ListView.view.width
                            icon: modelData.builtin ? "\u25C6" : "\u2637"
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
                    text: "Kies een rol uit de lijst."
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.mutedText
                }
                Flickable {
                    objectName: "role-detail-scroll"
                    anchors.fill: parent
                    visible: tab.hasSelection
                    contentHeight: panel.implicitHeight + 48
                    clip: true
                    ColumnLayout {
                        id: panel
                        objectName: "role-detail-panel"
                        x: Math.max(24, (parent.width - width) / 2)
                        y: 24
                        width: Math.min(520, root.width - 48)
                        spacing: 12
                        PosTextController {
                            id: nameText
                            text: tab.detailName
                        }
                        PosTextController {
                            id: descText
                            text: tab.detailDescription
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            Label {
                                text: tab.detailBuiltin ? "\u25C6" : "\u2637"
                                font.family: Theme.fontFamily
                                font.pixelSize: 20
                                color: Theme.primary
                            }
                            Label {
                                objectName: "role-detail-title"
                                Layout.fillWidth: !tab.detailBuiltin
                                text: tab.detailTitle
                                elide: Text.ElideRight
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeHeadline
                                font.weight: Font.Bold
                                color: Theme.onSurface
                            }
                            Rectangle {
                                objectName: "role-detail-builtin-chip"
                                visible: tab.detailBuiltin
                                radius: 8
                                color: Theme.surfaceContainerHigh
                                implicitWidth: chip.implicitWidth + 12
                                implicitHeight: chip.implicitHeight + 6
                                Label {
                                    id: chip
                                    anchors.centerIn: parent
                                    text: "Ingebouwd"
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 11
                                    color: Theme.onSurface
                                }
                            }
                            Item {
                                Layout.fillWidth: tab.detailBuiltin
                            }
                        }
                        Label {
                            objectName: "role-detail-builtin-note"
                            Layout.fillWidth: true
                            Layout.topMargin: 6 - panel.spacing
                            Layout.bottomMargin: 8 - panel.spacing
                            visible: tab.detailBuiltin
                            text: "Ingebouwde rollen kunnen worden bewerkt (rechten aanpassen), maar niet verwijderd."
                            wrapMode: Text.Wrap
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeCaption
                            color: Theme.mutedText
                        }
                        PosTextFormField {
                            objectName: "role-detail-name-field"
                            Layout.fillWidth: true
                            label: "Rolnaam"
                            controller: nameText
                            enabled: tab.detailEditable
                            onChanged: text => tab.detailName = text
                        }
                        PosTextFormField {
                            objectName: "role-detail-description-field"
                            Layout.fillWidth: true
                            label: "Beschrijving (optioneel)"
                            controller: descText
                            enabled: tab.detailEditable
                            onChanged: text => tab.detailDescription = text
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            visible: !tab.detailBuiltin
                            Label {
                                Layout.fillWidth: true
                                text: "Actief"
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontSizeBody
                                color: Theme.onSurface
                            }
                            Switch {
                                objectName: "role-detail-active-switch"
                                checked: tab.detailActive
                                enabled: tab.detailEditable
                                onToggled: tab.detailActive = checked
                            }
                        }
                        Label {
                            text: "Rechten"
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeTitle
                            font.weight: Font.DemiBold
                            color: Theme.onSurface
                        }
                        Repeater {
                            model: tab.checklist
                            delegate: ColumnLayout {
                                id: group
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: 0
                                Label {
                                    objectName: "role-perm-group-" + group.modelData.title
                                    Layout.topMargin: 10
                                    Layout.bottomMargin: 2
                                    text: group.modelData.title
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 12
                                    font.weight: Font.DemiBold
                                    color: Theme.mutedText
                                }
                                Repeater {
                                    model: group.modelData.items
                                    // A check box with its text: the box sits before the label.
                                    delegate: CheckBox {
                                        id: item
                                        required property var modelData
                                        objectName: "role-perm-" + modelData.code
                                        Layout.fillWidth: true
                                        text: modelData.label
                                        checked: modelData.checked
                                        enabled: tab.detailEditable
                                        leftPadding: 0
                                        topPadding: 4
                                        bottomPadding: 4
                                        spacing: 12
                                        onToggled: tab.setPermission(modelData.code, checked)
                                        contentItem: Column {
                                            leftPadding: item.indicator.width + item.spacing
                                            // A label without description sits level with its box.
                                            topPadding: description.visible ? 0 : Math.max(0, (item.indicator.height - title.height) / 2)
                                            spacing: 1
                                            Label {
                                                id: title
                                                text: item.modelData.label
                                                font.family: Theme.fontFamily
                                                font.pixelSize: Theme.fontSizeBody
                                                color: Theme.onSurface
                                            }
                                            Label {
                                                id: description
                                                visible: text !== ""
                                                width: item.availableWidth - item.indicator.width - item.spacing
                                                text: item.modelData.description
                                                wrapMode: Text.Wrap
                                                font.family: Theme.fontFamily
                                                font.pixelSize: Theme.fontSizeCaption
                                                color: Theme.mutedText
                                            }
                                        }
                                    }
                                }
                            }
                        }
                        UsersFilledButton {
                            objectName: "role-detail-save"
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            text: "Opslaan"
                            busy: tab.detailSaving
                            enabled: tab.detailEditable
                            onClicked: tab.save()
                        }
                    }
                }
            }
        }
    }

    Dialog {
        id: createDialog
        objectName: "create-role-dialog"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        visible: tab.createOpen
        closePolicy: Popup.NoAutoClose
        padding: 24
        readonly property real windowWidth: parent ? parent.width : 420
        readonly property var inset: VenquilAdmin.venquilAdminDialogInset(windowWidth)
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
            spacing: 12
            PosTextController {
                id: createName
                text: tab.createName
            }
            PosTextController {
                id: createDesc
                text: tab.createDescription
            }
            Label {
                text: "Rol toevoegen"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            PosTextFormField {
                objectName: "create-role-name-field"
                Layout.preferredWidth: VenquilAdmin.venquilAdminDialogWidth(createDialog.windowWidth, 420)
                label: "Rolnaam"
                controller: createName
                enabled: !tab.createSaving
                onChanged: text => tab.createName = text
            }
            PosTextFormField {
                objectName: "create-role-description-field"
                Layout.fillWidth: true
                label: "Beschrijving (optioneel)"
                controller: createDesc
                enabled: !tab.createSaving
                onChanged: text => tab.createDescription = text
            }
            Label {
                Layout.fillWidth: true
                text: "Na aanmaken kun je rechten instellen in het detailpaneel."
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: 12
                color: Theme.mutedText
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                UsersFilledButton {
                    objectName: "create-role-cancel-button"
                    outlined: true
                    text: "Annuleren"
                    enabled: !tab.createSaving
                    onClicked: tab.cancelCreate()
                }
                UsersFilledButton {
                    objectName: "create-role-save-button"
                    text: "Opslaan"
                    busy: tab.createSaving
                    busySize: 22
                    enabled: !tab.createSaving
                    onClicked: tab.submitCreate()
                }
            }
        }
    }
    // Asked before unsaved changes of the role panel would be dropped.
    Dialog {
        id: leaveQuestion
        objectName: "role-leave-dialog"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        visible: tab.leaveQuestionOpen
        closePolicy: Popup.CloseOnEscape
        width: VenquilAdmin.venquilAdminDialogWidth(parent ? parent.width : 460, 460)
        padding: 24
        onClosed: tab.leaveCancel()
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
                text: tab.leaveQuestionTitle
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Label {
                objectName: "role-leave-text"
                Layout.fillWidth: true
                text: tab.leaveQuestionText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onSurface
            }
            Flow {
                Layout.fillWidth: true
                layoutDirection: Qt.RightToLeft
                spacing: 8
                UsersFilledButton {
                    objectName: "role-leave-save"
                    text: "Opslaan"
                    onClicked: tab.leaveSave()
                }
                UsersFilledButton {
                    objectName: "role-leave-discard"
                    outlined: true
                    text: "Niet opslaan"
                    onClicked: tab.leaveDiscard()
                }
                UsersFilledButton {
                    objectName: "role-leave-cancel"
                    outlined: true
                    text: "Annuleren"
                    onClicked: tab.leaveCancel()
                }
            }
        }
    }
}
