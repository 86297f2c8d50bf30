import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Backoffice

// The tab "E-mail rapporten": sender, reply-to and fixed recipients of the X/Z report e-mails, and logo,
// subject and texts of the receipt e-mail, as the customer API keeps them.
Flickable {
    id: root
    objectName: "email-settings-panel"
    property alias context: panel.context
    readonly property alias model: panel

    contentWidth: width
    contentHeight: column.implicitHeight + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

    EmailSettingsPanelModel {
        id: panel
    }

    component Field: Column {
        id: field
        property string label: ""
        property string hint: ""
        property string value: ""
        property alias input: box
        signal edited(string text)
        width: parent ? parent.width : 0
        spacing: 4
        Label {
            text: field.label
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeDetail
            color: Theme.onSurface
        }
        FormTextField {
            id: box
            objectName: field.objectName !== "" ? field.objectName + "-input" : ""
            width: field.width
            placeholderText: field.hint
            text: field.value
            enabled: field.enabled
            inputMethodHints: Qt.ImhNoPredictiveText
            onTextEdited: field.edited(text)
        }
    }

    Column {
        id: column
        width: Math.min(680, root.width - 48)
        // On whole pixels: the text areas inside clip their borders otherwise.
        x: Math.round((root.width - width) / 2)
        y: 24
        spacing: 16

        Label {
            text: "E-mail rapporten"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.Bold
            color: Theme.onSurface
        }
        Label {
            width: parent.width
            text: "Rapporten (X/Z) worden automatisch gemaild naar de onderstaande adressen. Mails worden verzonden vanaf het Venquil-adres; bij beantwoorden gaat de mail naar het reply-to adres."
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            color: Theme.mutedText
        }
        ProgressBar {
            objectName: "email-settings-loading"
            width: parent.width
            visible: panel.loading
            indeterminate: true
        }

        Column {
            width: parent.width
            spacing: 16
            visible: !panel.loading

            OptionsSectionHeading {
                title: "Afzendernaam"
                subtitle: "Naam die verschijnt als afzender in de inbox van de ontvanger."
            }
            Field {
                objectName: "email-from-name"
                label: "Afzendernaam"
                hint: "bijv. Eetcafé De Haven"
                value: panel.fromName
                enabled: panel.canManage && !panel.saving
                onEdited: text => panel.fromName = text
            }
            OptionsSectionHeading {
                title: "Reply-to e-mailadres"
                subtitle: "Ontvanger antwoordt op dit adres (jouw eigen e-mail)."
            }
            Field {
                objectName: "email-reply-to"
                label: "Reply-to e-mailadres"
                hint: "bijv. info@eetcafedehaven.nl"
                value: panel.replyTo
                enabled: panel.canManage && !panel.saving
                onEdited: text => panel.replyTo = text
            }
            OptionsSectionHeading {
                title: "Vaste ontvangers"
                subtitle: "Rapporten worden naar al deze adressen gemaild."
            }
            Repeater {
                model: panel.recipients
                delegate: Row {
                    required property string modelData
                    required property int index
                    spacing: 12
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\u2709"
                        color: Theme.mutedText
                    }
                    Label {
                        objectName: "email-recipient-" + index
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData
                        font.family: Theme.fontFamily
                        color: Theme.onSurface
                    }
                    FlatButton {
                        objectName: "email-recipient-remove-" + index
                        visible: panel.canManage
                        text: "\u2715"
                        ToolTip.visible: hovered
                        ToolTip.text: "Verwijderen"
                        onClicked: panel.removeRecipient(modelData)
                    }
                }
            }
            Row {
                width: parent.width
                spacing: 8
                visible: panel.canManage
                Field {
                    id: newRecipient
                    objectName: "email-new-recipient"
                    width: parent.width - addButton.width - 8
                    label: "Ontvanger toevoegen"
                    hint: "e-mailadres"
                    value: panel.newRecipient
                    onEdited: text => panel.newRecipient = text
                    input.onAccepted: panel.addRecipient()
                }
                SecondaryButton {
                    id: addButton
                    objectName: "email-add-recipient"
                    anchors.bottom: parent.bottom
                    text: "Toevoegen"
                    onClicked: panel.addRecipient()
                }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: Theme.divider
            }
            Label {
                text: "Kassabon e-mail"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeSubtitle
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Label {
                width: parent.width
                text: "Opmaak van de bon-e-mail die naar de klant wordt gestuurd. Het logo en de teksten verschijnen boven en onder de bon."
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                color: Theme.mutedText
            }
            OptionsSectionHeading {
                title: "Logo-URL"
                subtitle: "Openbaar toegankelijke afbeelding (https://...). Wordt boven de bon getoond."
            }
            Field {
                objectName: "email-logo-url"
                label: "Logo-URL"
                hint: "https://www.eetcafedehaven.nl/logo.png"
                value: panel.logoUrl
                enabled: panel.canManage && !panel.saving
                onEdited: text => panel.logoUrl = text
            }
            OptionsSectionHeading {
                title: "Onderwerpregel kassabon"
                subtitle: "Beschikbare variabelen: {{receiptNumber}}, {{companyName}}, {{totalAmount}}"
            }
            Field {
                objectName: "email-subject"
                label: "Onderwerpregel"
                hint: "Uw kassabon ({{receiptNumber}})"
                value: panel.subject
                enabled: panel.canManage && !panel.saving
                onEdited: text => panel.subject = text
            }
            OptionsSectionHeading {
                title: "Intro-tekst (boven bon)"
                subtitle: "Verschijnt boven de bon-inhoud in de e-mail."
            }
            OptionsTextArea {
                objectName: "email-intro"
                width: parent.width
                minLines: 2
                maxLines: 4
                placeholderText: "Bedankt voor je aankoop bij Eetcafé De Haven!"
                text: panel.intro
                enabled: panel.canManage && !panel.saving
                onTextEdited: value => panel.intro = value
            }
            OptionsSectionHeading {
                title: "Footer-tekst (onder bon)"
                subtitle: "Verschijnt onder de bon-inhoud in de e-mail."
            }
            OptionsTextArea {
                objectName: "email-footer"
                width: parent.width
                minLines: 2
                maxLines: 4
                placeholderText: "www.eetcafedehaven.nl · info@eetcafedehaven.nl"
                text: panel.footer
                enabled: panel.canManage && !panel.saving
                onTextEdited: value => panel.footer = value
            }
            Label {
                objectName: "email-settings-error"
                width: parent.width
                visible: panel.error !== ""
                text: panel.error
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                color: Theme.error
            }
            PrimaryButton {
                objectName: "email-settings-save"
                text: (panel.saving ? "\u231B  " : "") + "Opslaan"
                enabled: panel.canManage && !panel.saving
                onClicked: panel.save()
            }
        }
    }
}
