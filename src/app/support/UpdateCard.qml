import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Support
import Venquil.Backoffice

// The update card of the support page: the running version, a check on demand and its result.
Rectangle {
    id: card
    objectName: "support-update-card"
    property VenquilBackofficeContext context: null
    readonly property alias model: cardModel
    readonly property alias flow: installFlow
    visible: cardModel.shown
    implicitHeight: visible ? content.implicitHeight + 2 * Theme.spacing : 0
    radius: Theme.radius
    color: Theme.card
    border.color: Theme.outlineVariant

    UpdateInstallFlow { id: installFlow; context: card.context }
    UpdateCardModel { id: cardModel; context: card.context; flow: installFlow }

    Column {
        id: content
        x: Theme.spacing
        y: Theme.spacing
        width: card.width - 2 * Theme.spacing
        spacing: Theme.spacingSmall
        Label { text: "\u21BB Update"; font.bold: true; color: Theme.onSurface }
        Label { objectName: "update-current-version"; text: cardModel.currentVersionLine; color: Theme.onSurface }
        Row {
            spacing: Theme.spacingSmall
            SecondaryButton {
                objectName: "update-check-button"
                text: (cardModel.busy ? "" : "\u21BB ") + "Controleer op updates"
                enabled: !cardModel.busy
                onClicked: cardModel.check()
            }
            BusyIndicator { visible: cardModel.busy; running: cardModel.busy; height: Theme.controlHeight; width: height }
        }
        Label { visible: text !== ""; text: cardModel.errorText; color: Theme.error; width: parent.width; wrapMode: Text.Wrap }
        Label {
            objectName: "update-available-title"
            visible: cardModel.available
            text: cardModel.availableTitle
            font.bold: true
            color: Theme.onSurface
        }
        UpdateReleaseNotes { visible: cardModel.available; width: parent.width; notesModel: cardModel.notes }
        PrimaryButton {
            objectName: "update-download-button"
            visible: cardModel.downloadShown
            enabled: !cardModel.busy
            text: "\u2B07 Download nieuwe versie"
            onClicked: cardModel.download()
        }
        Label {
            objectName: "update-locked-text"
            visible: text !== ""
            text: cardModel.lockedText
            color: Theme.error
            width: parent.width
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "update-result-text"
            visible: cardModel.hasResult && !cardModel.available
            text: "\u2714 " + cardModel.tickText
            color: Theme.onSurface
            width: parent.width
            wrapMode: Text.Wrap
        }
    }
}
