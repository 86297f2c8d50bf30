import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Controls
import Venquil.Backoffice

// The product dialog: every property of an article the back office edits, its pop-up group and condiment
// links, its print routing and allergens. Layout only; the values and rules are the model's.
ArticleDialogFrame {
    id: dialog
    objectName: "admin-product-dialog"
    readonly property var v: model ? model.view : ({})
    readonly property bool wideSwitches: boxWidth >= 420
    title: v.title || ""
    preferredWidth: 520
    showDelete: v.showDelete === true
    saveEnabled: v.saveEnabled === true
    deleteKey: "admin-product-delete-button"
    saveKey: "admin-product-save-button"
    onSaveClicked: model.save()
    onDeleteClicked: model.remove()

    component Heading: Label {
        Layout.fillWidth: true
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        font.weight: Font.DemiBold
        color: Theme.onSurface
    }
    component Hint: Label {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeCaption
        color: Theme.mutedText
    }
    component ErrorLine: Label {
        Layout.fillWidth: true
        visible: text !== ""
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: 13
        color: Theme.danger
    }

    PosTextFormField {
        objectName: "admin-product-name-field"
        Layout.fillWidth: true
        label: "Artikelnaam"
        controller: PosTextController {
            text: dialog.v.name || ""
        }
        onChanged: text => dialog.model.set("name", text)
    }
    PosPriceFormField {
        objectName: "admin-product-price-field"
        Layout.fillWidth: true
        label: dialog.v.priceLabel || ""
        allowZero: true
        controller: PosTextController {
            text: dialog.v.price || ""
        }
        onChanged: text => dialog.model.set("price", text)
    }
    PosPriceFormField {
        objectName: "admin-product-member-price-field"
        Layout.fillWidth: true
        visible: dialog.v.memberShown === true
        label: dialog.v.memberLabel || ""
        allowZero: true
        controller: PosTextController {
            text: dialog.v.memberPrice || ""
        }
        onChanged: text => dialog.model.set("memberPrice", text)
    }
    Repeater {
        model: dialog.v.levels || []
        delegate: PosPriceFormField {
            id: levelField
            required property var modelData
            objectName: modelData.key
            Layout.fillWidth: true
            label: modelData.label
            allowZero: true
            controller: PosTextController {
                text: levelField.modelData.text
            }
            onChanged: text => dialog.model.set("level:" + levelField.modelData.id, text)
        }
    }
    PosPriceFormField {
        objectName: "admin-product-online-price-field"
        Layout.fillWidth: true
        label: "Prijs online (EUR, leeg = kassaprijs)"
        allowZero: true
        controller: PosTextController {
            text: dialog.v.onlinePrice || ""
        }
        onChanged: text => dialog.model.set("onlinePrice", text)
    }
    PosPriceFormField {
        objectName: "admin-product-kiosk-price-field"
        Layout.fillWidth: true
        label: "Prijs kiosk (EUR, leeg = kassaprijs)"
        allowZero: true
        controller: PosTextController {
            text: dialog.v.kioskPrice || ""
        }
        onChanged: text => dialog.model.set("kioskPrice", text)
    }
    PosTextFormField {
        objectName: "admin-product-barcode-field"
        Layout.fillWidth: true
        label: "Barcode / artikelnummer"
        controller: PosTextController {
            text: dialog.v.barcode || ""
        }
        onChanged: text => dialog.model.set("barcode", text)
    }
    ArticleChoice {
        objectName: "admin-product-type-field"
        Layout.fillWidth: true
        label: "Artikeltype"
        choices: dialog.v.typeChoices || []
        currentIndex: dialog.v.typeIndex !== undefined ? dialog.v.typeIndex : -1
        onPicked: value => dialog.model.set("type", value)
    }
    ArticleChoice {
        objectName: "admin-product-role-field"
        Layout.fillWidth: true
        label: "Productrol"
        choices: dialog.v.roleChoices || []
        currentIndex: dialog.v.roleIndex !== undefined ? dialog.v.roleIndex : -1
        onPicked: value => dialog.model.set("role", value)
    }
    ArticleSwitch {
        objectName: "admin-product-show-on-main-grid-switch"
        Layout.fillWidth: true
        title: "Toon op kassa-scherm"
        subtitle: "Los van productrol; hidden/condiment staat meestal uit."
        checked: dialog.v.showOnGrid === true
        onToggledTo: on => dialog.model.set("showOnGrid", on)
    }
    GridLayout {
        Layout.fillWidth: true
        columns: dialog.wideSwitches ? 2 : 1
        columnSpacing: 12
        ArticleSwitch {
            objectName: "admin-product-allow-open-price-switch"
            Layout.fillWidth: true
            title: "Open prijs"
            subtitle: "Prijs invoeren bij verkoop"
            checked: dialog.v.openPrice === true
            onToggledTo: on => dialog.model.set("openPrice", on)
        }
        ArticleSwitch {
            objectName: "admin-product-no-discount-switch"
            Layout.fillWidth: true
            title: "Geen korting"
            subtitle: "Kortingen geblokkeerd"
            checked: dialog.v.noDiscount === true
            onToggledTo: on => dialog.model.set("noDiscount", on)
        }
        ArticleSwitch {
            objectName: "admin-product-is-weight-based-switch"
            Layout.fillWidth: true
            Layout.columnSpan: dialog.wideSwitches ? 2 : 1
            title: "Weegproduct"
            subtitle: "Gewicht invoeren bij verkoop, prijs is per kilo"
            checked: dialog.v.weighed === true
            onToggledTo: on => dialog.model.set("weighed", on)
        }
    }
    ArticleSwitch {
        objectName: "admin-product-shelf-label-switch"
        Layout.fillWidth: true
        title: "Schaplabel"
        subtitle: dialog.v.shelfLabelSubtitle || ""
        checked: dialog.v.shelfLabel === true
        onToggledTo: on => dialog.model.set("shelfLabel", on)
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        PosTextFormField {
            objectName: "admin-product-content-amount-field"
            Layout.fillWidth: true
            label: "Inhoud (optioneel)"
            errorText: dialog.v.contentError || ""
            controller: PosTextController {
                text: dialog.v.content || ""
            }
            onChanged: text => dialog.model.set("content", text)
        }
        ArticleChoice {
            objectName: "admin-product-content-unit-field"
            Layout.preferredWidth: 110
            label: "Eenheid"
            choices: dialog.v.unitChoices || []
            currentIndex: dialog.v.unitIndex !== undefined ? dialog.v.unitIndex : -1
            onPicked: value => dialog.model.set("unit", value)
        }
        ArticleButton {
            objectName: "admin-product-content-clear"
            text: "\u2715"
            plain: true
            enabled: dialog.v.contentClearEnabled === true
            ToolTip.visible: hovered
            ToolTip.text: "Inhoud wissen"
            onClicked: dialog.model.clearContent()
        }
    }
    Hint {
        text: "Voor de prijs per kilo of liter op het label, bijvoorbeeld 500 g, 1,5 l of 6 stuks."
    }
    Heading {
        text: "Tegel-accent (kassa)"
    }
    Hint {
        text: "Optioneel; kies een kleur uit het vaste palet voor dit artikel op de kassa."
    }
    RowLayout {
        spacing: 12
        Rectangle {
            objectName: "admin-product-accent-palette"
            width: 40
            height: 40
            radius: 20
            color: dialog.v.accentColor || "#FFE5E7EB"
            border.width: 1
            border.color: Theme.outline
            ToolTip.text: "Accentkleur kiezen"
            TapHandler {
                onTapped: dialog.model.pickAccent()
            }
        }
        Label {
            objectName: "admin-product-accent-text"
            text: dialog.v.accentText || ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurface
        }
    }
    ArticleChoice {
        objectName: "admin-product-revenue-field"
        Layout.fillWidth: true
        label: "Omzetgroep"
        choices: dialog.v.groupChoices || []
        currentIndex: dialog.v.groupIndex !== undefined ? dialog.v.groupIndex : -1
        onPicked: value => dialog.model.set("groupId", value)
    }
    ArticleChoice {
        objectName: "admin-product-tax-field"
        Layout.fillWidth: true
        label: "BTW"
        choices: dialog.v.taxChoices || []
        currentIndex: dialog.v.taxIndex !== undefined ? dialog.v.taxIndex : -1
        onPicked: value => dialog.model.set("taxId", value)
    }
    ArticleSwitch {
        objectName: "admin-product-active-switch"
        Layout.fillWidth: true
        title: "Actief"
        checked: dialog.v.isActive === true
        onToggledTo: on => dialog.model.set("isActive", on)
    }
    Rectangle {
        Layout.fillWidth: true
        height: 1
        color: Theme.divider
    }

    // Pop-up groups.
    Heading {
        objectName: "admin-product-popup-groups-section"
        text: "Pop-up groepen bij verkoop"
    }
    Hint {
        text: dialog.v.popupHint || ""
    }
    Hint {
        visible: (dialog.v.popupLines || []).length === 0
        text: "Nog geen promptgroepen gekoppeld."
    }
    Repeater {
        model: dialog.v.popupLines || []
        delegate: RowLayout {
            id: popupLine
            required property var modelData
            objectName: "admin-product-prompt-line-" + modelData.id
            Layout.fillWidth: true
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    text: popupLine.modelData.name
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.onSurface
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: popupLine.modelData.chips
                        delegate: Button {
                            id: channelChip
                            required property var modelData
                            objectName: modelData.key
                            checkable: true
                            checked: modelData.selected
                            enabled: dialog.v.channelsEnabled === true
                            focusPolicy: Qt.NoFocus
                            implicitHeight: 32
                            text: modelData.label
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            onToggled: {
                                const on = checked
                                checked = Qt.binding(() => channelChip.modelData.selected)
                                dialog.model.toggleChannel(popupLine.modelData.id, channelChip.modelData.channel, on)
                            }
                            background: Rectangle {
                                radius: 16
                                color: channelChip.checked ? Theme.secondaryContainer : Theme.surface
                                border.width: 1
                                border.color: channelChip.checked ? Theme.primary : Theme.outline
                                opacity: channelChip.enabled ? 1 : 0.5
                            }
                        }
                    }
                }
            }
            ArticleButton {
                objectName: "admin-product-prompt-remove-" + popupLine.modelData.id
                text: "\u2716"
                plain: true
                fill: Theme.danger
                ToolTip.visible: hovered
                ToolTip.text: dialog.v.popupRemoveTooltip || ""
                onClicked: dialog.v.isNew ? dialog.model.removePendingGroup(popupLine.modelData.id)
                                          : dialog.model.unlinkPrompt(popupLine.modelData.id)
            }
        }
    }
    ArticleChoice {
        objectName: "admin-product-prompt-group-picker"
        Layout.fillWidth: true
        visible: dialog.v.groupPickerShown === true
        label: "Pop-up groep koppelen"
        choices: dialog.v.groupPicker || []
        currentIndex: dialog.v.groupPickerIndex !== undefined ? dialog.v.groupPickerIndex : -1
        onPicked: value => dialog.model.set("chosenGroup", value)
    }
    ArticleButton {
        objectName: "admin-product-link-prompt-group"
        visible: dialog.v.groupPickerShown === true
        text: "Koppel groep"
        outlined: true
        enabled: dialog.v.linkGroupEnabled === true
        onClicked: dialog.model.linkGroup()
    }
    ErrorLine {
        objectName: "admin-product-prompt-link-error"
        visible: dialog.v.groupPickerShown === true && text !== ""
        text: dialog.v.popupError || ""
    }

    // Direct condiments.
    Heading {
        objectName: "admin-product-modifier-links-section"
        Layout.topMargin: 8
        text: "Directe condiment-koppelingen"
    }
    Hint {
        text: "Wordt automatisch meeverkocht bij dit artikel, zonder dat de kassamedewerker iets kiest. Bv. statiegeld bij een flesje, of een vaste toeslag."
    }
    Hint {
        visible: (dialog.v.modifierLines || []).length === 0
        text: "Nog geen condimenten gekoppeld."
    }
    Repeater {
        model: dialog.v.modifierLines || []
        delegate: RowLayout {
            id: modifierLine
            required property var modelData
            objectName: "admin-product-modifier-line-" + modelData.id
            Layout.fillWidth: true
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    text: modifierLine.modelData.name
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.onSurface
                }
                Label {
                    text: modifierLine.modelData.subtitle
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.mutedText
                }
            }
            ArticleButton {
                objectName: "admin-product-modifier-remove-" + modifierLine.modelData.id
                text: "\u2716"
                plain: true
                fill: Theme.danger
                ToolTip.visible: hovered
                ToolTip.text: dialog.v.popupRemoveTooltip || ""
                onClicked: dialog.v.isNew ? dialog.model.removePendingModifier(modifierLine.modelData.id)
                                          : dialog.model.unlinkModifier(modifierLine.modelData.id)
            }
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        visible: dialog.v.modifierPickerShown === true
        spacing: 8
        ArticleChoice {
            objectName: "admin-product-modifier-picker"
            Layout.fillWidth: true
            label: "Condiment koppelen"
            choices: dialog.v.modifierPicker || []
            currentIndex: dialog.v.modifierPickerIndex !== undefined ? dialog.v.modifierPickerIndex : -1
            onPicked: value => dialog.model.set("chosenModifier", value)
        }
        RowLayout {
            Layout.fillWidth: true
            ArticleChoice {
                objectName: "admin-product-modifier-price-mode"
                Layout.fillWidth: true
                label: "Prijsmodus"
                choices: [{value: "product_price", label: "Prijs van condiment"}, {value: "free", label: "Gratis"}]
                currentIndex: dialog.v.modifierPriceModeIndex !== undefined ? dialog.v.modifierPriceModeIndex : 0
                onPicked: value => dialog.model.set("modifierPriceMode", value)
            }
            CheckBox {
                objectName: "admin-product-modifier-is-default"
                text: "Standaard"
                checked: dialog.v.modifierIsDefault === true
                font.family: Theme.fontFamily
                onToggled: dialog.model.set("modifierIsDefault", checked)
            }
        }
        ArticleButton {
            objectName: "admin-product-link-modifier"
            text: "Koppel condiment"
            outlined: true
            enabled: dialog.v.linkModifierEnabled === true
            onClicked: dialog.model.linkModifier()
        }
        ErrorLine {
            objectName: "admin-product-modifier-link-error"
            text: dialog.v.modifierError || ""
        }
    }

    // Image preview (an http or https address only).
    Item {
        Layout.fillWidth: true
        visible: dialog.v.imageShown === true
        implicitHeight: preview.status === Image.Ready ? 90 : 80
        Image {
            id: preview
            objectName: "admin-product-image-preview"
            anchors.fill: parent
            visible: status === Image.Ready
            source: dialog.v.imageUrl || ""
            asynchronous: true
            fillMode: Image.PreserveAspectFit
        }
        Timer {
            // An address that does not answer in time shows the placeholder.
            interval: dialog.v.imageTimeoutMs || 10000
            running: preview.status === Image.Loading
            onTriggered: preview.source = ""
        }
        Rectangle {
            objectName: "admin-product-image-broken"
            anchors.fill: parent
            visible: preview.status !== Image.Ready
            radius: 8
            color: Theme.surfaceContainerHigh
            Label {
                anchors.centerIn: parent
                text: "\u26A0"
                font.pixelSize: 28
                color: Theme.mutedText
            }
        }
    }

    // Print routing (per article).
    Heading {
        visible: dialog.v.printCategoryShown === true
        text: "Printcategorie (orderticket)"
    }
    ArticleChoice {
        objectName: "admin-product-print-category"
        Layout.fillWidth: true
        visible: dialog.v.printCategoryShown === true
        choices: dialog.v.printCategoryChoices || []
        currentIndex: dialog.v.printCategoryIndex !== undefined ? dialog.v.printCategoryIndex : 0
        onPicked: value => dialog.model.set("printCategoryId", value)
    }
    PrinterRolePicker {
        objectName: "admin-product-printer-roles"
        Layout.fillWidth: true
        visible: dialog.v.rolePickerShown === true
        labels: dialog.v.roleLabels || ({})
        chosen: dialog.v.roleKeys || []
        onPicked: keys => dialog.model.set("roleKeys", keys)
    }

    Heading {
        text: "Allergenen"
    }
    AllergenPicker {
        Layout.fillWidth: true
        selected: dialog.v.allergens || []
        onChanged: codes => dialog.model.setAllergens(codes)
    }
}
