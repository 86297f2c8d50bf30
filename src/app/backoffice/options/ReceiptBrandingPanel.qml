import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import Venquil.Theme
import Venquil.Backoffice

// The tab "Bon & branding": the logo above, the free text above and below, the logo below every thermal
// receipt, and "Opslaan".
Item {
    id: root
    objectName: "receipt-branding-panel"
    property alias context: panel.context
    readonly property alias model: panel

    ReceiptBrandingPanelModel {
        id: panel
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: panel.loading
        visible: running
    }
    VenquilAdminEmptyState {
        anchors.fill: parent
        visible: !panel.loading && panel.error !== ""
        title: "Laden mislukt"
        message: panel.error
    }

    FileDialog {
        id: fileDialog
        title: "Kies een logo"
        nameFilters: ["Afbeeldingen (*.png *.jpg *.jpeg *.bmp)"]
        onAccepted: panel.filePicker.answer(selectedFile.toString())
        onRejected: panel.filePicker.answer("")
    }
    Connections {
        target: panel.filePicker
        function onRequested() {
            fileDialog.open()
        }
    }

    Flickable {
        id: flick
        objectName: "receipt-branding-scroll"
        anchors.fill: parent
        visible: !panel.loading && panel.error === ""
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        Column {
            id: column
            width: Math.min(680, flick.width - 48)
            // On whole pixels: the text areas inside clip their borders otherwise.
            x: Math.round((flick.width - width) / 2)
            y: 24
            spacing: 16

            Label {
                text: "Bon & branding"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeTitle
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Label {
                width: parent.width
                text: "Logo en tekst die op elke thermische bon worden getoond. Ontbrekende of corrupte afbeeldingen worden automatisch overgeslagen \u2014 printfouten blokkeren nooit de verkoop."
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                color: Theme.mutedText
            }

            OptionsSectionHeading {
                title: "Logo boven (header)"
                subtitle: "Optioneel. Wordt boven de tekst en bon-inhoud geplaatst."
            }
            LogoPicker {
                key: "header-logo"
                path: panel.headerLogoPath
                fileName: panel.headerLogoName
                previewOk: panel.headerPreviewOk
                enabled: panel.canManage
                onPick: panel.pickLogo(true)
                onClear: panel.clearLogo(true)
            }

            OptionsSectionHeading {
                title: "Bontekst boven"
                subtitle: "Vrije tekst boven de bon-inhoud (iedere enter is een nieuwe regel). Maximaal 10 regels."
            }
            OptionsTextArea {
                objectName: "receipt-header-text"
                width: parent.width
                enabled: panel.canManage && !panel.saving
                minLines: 3
                maxLines: 5
                placeholderText: "Bijv. Welkom bij Eetcafé De Haven\nHavenstraat 12, 1234 AB Zeestad"
                text: panel.headerText
                onTextEdited: value => panel.headerText = value
            }

            OptionsSectionHeading {
                title: "Bontekst onder"
                subtitle: "Vrije tekst onder de bon-inhoud (iedere enter is een nieuwe regel). Maximaal 10 regels."
            }
            OptionsTextArea {
                objectName: "receipt-footer-text"
                width: parent.width
                enabled: panel.canManage && !panel.saving
                minLines: 3
                maxLines: 5
                placeholderText: "Bijv. Bedankt voor uw bezoek!\nwww.eetcafedehaven.nl"
                text: panel.footerText
                onTextEdited: value => panel.footerText = value
            }

            OptionsSectionHeading {
                title: "Logo onder (footer)"
                subtitle: "Optioneel. Wordt na de ondertekst getoond."
            }
            LogoPicker {
                key: "footer-logo"
                path: panel.footerLogoPath
                fileName: panel.footerLogoName
                previewOk: panel.footerPreviewOk
                enabled: panel.canManage
                onPick: panel.pickLogo(false)
                onClear: panel.clearLogo(false)
            }

            Label {
                objectName: "receipt-last-saved"
                visible: panel.lastSavedText !== ""
                text: panel.lastSavedText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.mutedText
            }

            PrimaryButton {
                objectName: "options-receipt-save"
                text: (panel.saving ? "\u231B  " : "") + "Opslaan"
                enabled: panel.canManage && !panel.saving
                onClicked: panel.save()
            }
        }
    }
}
