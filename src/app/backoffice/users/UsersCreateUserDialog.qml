import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The dialog "Gebruiker toevoegen", open while the tab model says so; it checks nothing itself.
Dialog {
    id: dialog
    objectName: "create-user-dialog"
    property UsersTabModel tab: null

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    visible: tab && tab.createOpen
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
        width: VenquilAdmin.venquilAdminDialogWidth(dialog.windowWidth, 420)
        spacing: 12
        PosTextController {
            id: nameText
            text: dialog.tab ? dialog.tab.createName : ""
        }
        PosTextController {
            id: pinText
            text: dialog.tab ? dialog.tab.createPin : ""
        }
        Label {
            Layout.fillWidth: true
            text: "Gebruiker toevoegen"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        PosTextFormField {
            objectName: "create-user-name-field"
            Layout.preferredWidth: VenquilAdmin.venquilAdminDialogWidth(dialog.windowWidth, 420)
            label: "Weergavenaam"
            controller: nameText
            enabled: dialog.tab && !dialog.tab.createSaving
            onChanged: text => dialog.tab.createName = text
        }
        ComboBox {
            objectName: "create-user-role-field"
            Layout.fillWidth: true
            model: dialog.tab ? dialog.tab.createRoleChoices : []
            textRole: "label"
            valueRole: "value"
            currentIndex: dialog.tab ? dialog.tab.createRoleIndex : -1
            enabled: dialog.tab && !dialog.tab.createSaving
            font.family: Theme.fontFamily
            onActivated: index => dialog.tab.createRole = dialog.tab.createRoleChoices[index].value
        }
        PosIntFormField {
            objectName: "create-user-pin-field"
            Layout.fillWidth: true
            label: dialog.tab ? dialog.tab.createPinLabel : ""
            controller: pinText
            obscure: true
            enabled: dialog.tab && !dialog.tab.createSaving
            onChanged: text => dialog.tab.createPin = text
        }
        Label {
            objectName: "create-user-pin-hint"
            Layout.fillWidth: true
            text: dialog.tab ? dialog.tab.createPinHint : ""
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.mutedText
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            UsersFilledButton {
                objectName: "create-user-cancel-button"
                outlined: true
                text: "Annuleren"
                enabled: dialog.tab && !dialog.tab.createSaving
                onClicked: dialog.tab.cancelCreate()
            }
            UsersFilledButton {
                objectName: "create-user-save-button"
                text: "Opslaan"
                busy: dialog.tab && dialog.tab.createSaving
                busySize: 22
                enabled: dialog.tab && !dialog.tab.createSaving
                onClicked: dialog.tab.submitCreate()
            }
        }
    }
}
