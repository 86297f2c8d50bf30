import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The pop-up choice dialog.
ArticleDialogFrame {
    id: dialog
    objectName: "admin-prompt-option-dialog"
    readonly property var v: model ? model.view : ({})
    title: v.title || ""
    preferredWidth: 480
    showDelete: v.showDelete === true
    saveEnabled: v.saveEnabled === true
    deleteKey: "admin-prompt-option-delete-button"
    saveKey: "admin-prompt-option-save-button"
    onSaveClicked: model.save()
    onDeleteClicked: model.remove()

    Label {
        objectName: "admin-prompt-option-no-groups"
        Layout.fillWidth: true
        visible: dialog.v.noGroups === true
        text: "Geen actieve promptgroepen. Maak eerst een promptgroep aan."
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        color: Theme.onSurface
    }
    ColumnLayout {
        Layout.fillWidth: true
        visible: dialog.v.noGroups !== true
        spacing: 10
        ColumnLayout {
            visible: dialog.v.groupFixed === true
            spacing: 0
            Label {
                text: "Promptgroep"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.mutedText
            }
            Label {
                text: dialog.v.fixedGroupName || ""
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeBody
                color: Theme.onSurface
            }
        }
        ArticleChoice {
            objectName: "admin-prompt-option-group-field"
            Layout.fillWidth: true
            visible: dialog.v.groupFixed !== true
            label: "Promptgroep"
            choices: dialog.v.groupChoices || []
            currentIndex: dialog.v.groupIndex !== undefined ? dialog.v.groupIndex : -1
            onPicked: value => dialog.model.set("groupId", value)
        }
        ArticleChoice {
            objectName: "admin-prompt-option-mode-field"
            Layout.fillWidth: true
            label: "Prijstype"
            choices: dialog.v.modeChoices || []
            currentIndex: dialog.v.modeIndex !== undefined ? dialog.v.modeIndex : -1
            onPicked: value => dialog.model.set("priceMode", value)
        }
        ArticleChoice {
            objectName: "admin-prompt-option-product-field"
            Layout.fillWidth: true
            label: "Artikel (condiment) *"
            choices: dialog.v.productChoices || []
            currentIndex: dialog.v.productIndex !== undefined ? dialog.v.productIndex : -1
            onPicked: value => dialog.model.set("modifierId", value)
        }
        Label {
            Layout.fillWidth: true
            text: "Verplicht: keuzes zijn altijd gekoppeld aan een condiment-artikel (zoals in de portal)."
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            color: dialog.v.productUnknown === true ? Theme.warning : Theme.mutedText
        }
        PosPriceFormField {
            objectName: "admin-prompt-option-surcharge"
            Layout.fillWidth: true
            visible: dialog.v.surchargeShown === true
            label: "Meerprijs (EUR, optioneel)"
            allowZero: true
            controller: PosTextController {
                text: dialog.v.surcharge || ""
            }
            onChanged: text => dialog.model.set("surcharge", text)
        }
        PosPriceFormField {
            objectName: "admin-prompt-option-online-price"
            Layout.fillWidth: true
            label: "Prijs online (EUR, leeg = zoals kassa)"
            allowZero: true
            controller: PosTextController {
                text: dialog.v.online || ""
            }
            onChanged: text => dialog.model.set("online", text)
        }
        PosPriceFormField {
            objectName: "admin-prompt-option-kiosk-price"
            Layout.fillWidth: true
            label: "Prijs kiosk (EUR, leeg = zoals kassa)"
            allowZero: true
            controller: PosTextController {
                text: dialog.v.kiosk || ""
            }
            onChanged: text => dialog.model.set("kiosk", text)
        }
        PosIntFormField {
            objectName: "admin-prompt-option-sort"
            Layout.fillWidth: true
            label: "Sorteer (binnen groep)"
            controller: PosTextController {
                text: dialog.v.sort || ""
            }
            onChanged: text => dialog.model.set("sort", text)
        }
        ArticleSwitch {
            Layout.fillWidth: true
            title: "Actief"
            checked: dialog.v.isActive === true
            onToggledTo: on => dialog.model.set("isActive", on)
        }
    }
    Label {
        objectName: "admin-prompt-option-error"
        Layout.fillWidth: true
        visible: (dialog.v.error || "") !== ""
        text: dialog.v.error || ""
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: 13
        color: Theme.danger
    }
}
