import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The pop-up group dialog: name, type, min/max, required, active; for a stored group its choices and the
// articles it is linked to.
ArticleDialogFrame {
    id: dialog
    objectName: "admin-prompt-group-dialog"
    readonly property var v: model ? model.view : ({})
    title: v.title || ""
    preferredWidth: 560
    showDelete: v.showDelete === true
    deleteKey: "admin-prompt-group-delete-button"
    saveKey: "admin-prompt-group-save-button"
    onSaveClicked: model.save()
    onDeleteClicked: model.remove()

    PosTextFormField {
        objectName: "admin-prompt-group-name-field"
        Layout.fillWidth: true
        label: "Naam"
        controller: PosTextController {
            text: dialog.v.name || ""
        }
        onChanged: text => dialog.model.set("name", text)
    }
    ArticleChoice {
        objectName: "admin-prompt-group-type-field"
        Layout.fillWidth: true
        label: "Type (keuzemenu)"
        choices: dialog.v.typeChoices || []
        currentIndex: dialog.v.typeIndex !== undefined ? dialog.v.typeIndex : -1
        onPicked: value => dialog.model.set("type", value)
    }
    Label {
        Layout.fillWidth: true
        text: "Min./max. keuzes worden gevalideerd volgens type (o.a. enkele keuze \u21D2 max = 1)."
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeCaption
        color: Theme.mutedText
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        PosIntFormField {
            objectName: "admin-prompt-group-min-field"
            Layout.fillWidth: true
            label: "minChoices"
            readOnly: dialog.v.countsReadOnly === true
            controller: PosTextController {
                text: dialog.v.minText || ""
            }
            onChanged: text => dialog.model.set("minText", text)
        }
        PosIntFormField {
            objectName: "admin-prompt-group-max-field"
            Layout.fillWidth: true
            label: "maxChoices"
            readOnly: dialog.v.countsReadOnly === true
            controller: PosTextController {
                text: dialog.v.maxText || ""
            }
            onChanged: text => dialog.model.set("maxText", text)
        }
    }
    ArticleSwitch {
        objectName: "admin-prompt-group-required-switch"
        Layout.fillWidth: true
        title: "Verplicht"
        subtitle: "Bij verplicht moet minChoices minstens 1 zijn."
        enabled: dialog.v.requiredEnabled === true
        checked: dialog.v.isRequired === true
        onToggledTo: on => dialog.model.set("isRequired", on)
    }
    ArticleSwitch {
        objectName: "admin-prompt-group-active-switch"
        Layout.fillWidth: true
        title: "Actief"
        checked: dialog.v.isActive === true
        onToggledTo: on => dialog.model.set("isActive", on)
    }
    Label {
        Layout.fillWidth: true
        visible: dialog.v.isNew === true
        text: "Sla de promptgroep op. Daarna kun je keuzes toevoegen en de groep koppelen aan verkoopartikelen."
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeCaption
        color: Theme.mutedText
    }
    ColumnLayout {
        Layout.fillWidth: true
        visible: dialog.v.isNew === false
        spacing: 6
        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: Theme.divider
        }
        Label {
            objectName: "admin-prompt-group-choices-section"
            text: "Keuzes in deze groep"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            text: "Dit zijn de opties in de pop-up (product_prompt_options), niet de verkoopartikelen. Elke keuze kan optioneel aan een condiment/hidden-catalogusproduct gekoppeld worden."
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.mutedText
        }
        Label {
            visible: (dialog.v.choices || []).length === 0
            text: "Nog geen keuzes in deze groep."
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.mutedText
        }
        Repeater {
            model: dialog.v.choices || []
            delegate: RowLayout {
                id: choiceRow
                required property var modelData
                objectName: "prompt-choice-" + modelData.id
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        Layout.fillWidth: true
                        text: choiceRow.modelData.name
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        color: choiceRow.modelData.inactive ? Theme.mutedText : Theme.onSurface
                    }
                    Label {
                        objectName: "prompt-choice-" + choiceRow.modelData.id + "-subtitle"
                        Layout.fillWidth: true
                        text: choiceRow.modelData.subtitle
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeCaption
                        color: Theme.mutedText
                    }
                }
                ArticleButton {
                    objectName: "prompt-choice-" + choiceRow.modelData.id + "-edit"
                    text: "\u270E"
                    plain: true
                    ToolTip.visible: hovered
                    ToolTip.text: "Keuze bewerken"
                    onClicked: dialog.model.editChoice(choiceRow.modelData.id)
                }
            }
        }
        ArticleButton {
            objectName: "admin-prompt-group-add-choice-button"
            text: "+  Keuze toevoegen"
            outlined: true
            onClicked: dialog.model.addChoice()
        }
        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: Theme.divider
        }
        Label {
            objectName: "admin-prompt-group-used-by-section"
            text: "Deze groep wordt gebruikt bij"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            text: "Verkoopartikelen waar de pop-up na een tik verschijnt. Koppelen/ontkoppelen doe je via Artikel bewerken \u2192 \u201CPop-up groepen bij verkoop\u201D."
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.mutedText
        }
        Label {
            visible: (dialog.v.linked || []).length === 0
            text: "Nog aan geen verkoopartikelen gekoppeld."
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.mutedText
        }
        Repeater {
            model: dialog.v.linked || []
            delegate: ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 0
                Label {
                    text: "\u{1F6CD}  " + parent.modelData.name
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.onSurface
                }
                Label {
                    text: parent.modelData.subtitle
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.mutedText
                }
            }
        }
    }
    Label {
        objectName: "admin-prompt-group-error"
        Layout.fillWidth: true
        visible: (dialog.v.error || "") !== ""
        text: dialog.v.error || ""
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: 13
        color: Theme.danger
    }
}
