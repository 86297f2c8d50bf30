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
        Label { text: cardModel.heading; font.bold: true; color: Theme.onSurface }
        Label { objectName: "update-current-version"; text: cardModel.currentVersionLine; color: Theme.onSurface }
        Row {
            spacing: Theme.spacingSmall
            SecondaryButton {
                objectName: "update-check-button"
                text: cardModel.checkText
                enabled: cardModel.checkEnabled
                onClicked: cardModel.check()
            }
            BusyIndicator { visible: cardModel.busy; running: cardModel.busy; height: Theme.controlHeight; width: height }
        }
        Label { visible: cardModel.errorShown; text: cardModel.errorText; color: Theme.error; width: parent.width; wrapMode: Text.Wrap }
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
            enabled: cardModel.downloadEnabled
            text: cardModel.downloadText
            onClicked: cardModel.download()
        }
        Label {
            objectName: "update-locked-text"
            visible: cardModel.lockedShown
            text: cardModel.lockedText
            color: Theme.error
            width: parent.width
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "update-result-text"
            visible: cardModel.resultShown
            text: cardModel.resultText
            color: Theme.onSurface
            width: parent.width
            wrapMode: Text.Wrap
        }
    }
}
