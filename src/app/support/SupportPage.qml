import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Support
import Venquil.Backoffice

// "Ondersteuning": readiness for remote support, the RustDesk actions, the update card, the fiscal chain
// check, the support mode, and the technical rows. Layout only; SupportPageModel holds the rules.
Rectangle {
    id: root
    objectName: "support-page"
    property VenquilBackofficeContext context: null
    readonly property var t: pageModel.texts
    color: Theme.background

    SupportPageModel {
        id: pageModel
        context: root.context
        onNotReadyRequested: notReadyDialog.open()
        onImportDialogCloseRequested: importDialog.close()
        onWebsiteOpened: missingDialog.close()
    }
    SupportRoleColors { id: roles }

    BusyIndicator {
        objectName: "support-loading"
        anchors.centerIn: parent
        running: pageModel.loading
        visible: pageModel.loading
    }

    Column {
        objectName: "support-error"
        anchors.centerIn: parent
        visible: !pageModel.loading && pageModel.errorText !== ""
        spacing: Theme.spacing
        Label { text: root.t.loadFailed + pageModel.errorText; color: Theme.error }
        SecondaryButton {
            objectName: "support-retry"
            text: root.t.retry
            onClicked: pageModel.reload()
        }
    }

    Flickable {
        id: flick
        objectName: "support-scroll"
        anchors.fill: parent
        visible: !pageModel.loading && pageModel.errorText === "" && pageModel.hasSnapshot
        contentHeight: body.implicitHeight + 2 * Theme.spacingLarge
        clip: true
        ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        Column {
            id: body
            x: Theme.spacingLarge
            y: Theme.spacingLarge
            width: Math.min(flick.width - 2 * Theme.spacingLarge, Theme.contentMaxWidth)
            spacing: Theme.spacing

            Label {
                text: root.t.title
                font.pixelSize: Theme.fontSizeHeadline
                font.bold: true
                color: Theme.onSurface
            }
            Label {
                width: parent.width
                text: root.t.intro
                color: Theme.mutedText
                wrapMode: Text.Wrap
            }

            UpdateCard {
                id: updateCard
                width: parent.width
                context: root.context
            }

            Flow {
                width: parent.width
                spacing: Theme.spacingSmall
                Repeater {
                    model: pageModel.chips
                    Rectangle {
                        objectName: "support-chip-" + index
                        property string text: modelData.text
                        radius: height / 2
                        color: roles.container(modelData.role)
                        implicitWidth: chipLabel.implicitWidth + 2 * Theme.spacing
                        implicitHeight: chipLabel.implicitHeight + Theme.spacingSmall * 2
                        Label {
                            id: chipLabel
                            anchors.centerIn: parent
                            text: modelData.text
                            color: roles.onContainer(modelData.role)
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }

            Flow {
                width: parent.width
                spacing: Theme.spacingSmall
                SecondaryButton { objectName: "support-action-check"; text: root.t.check; onClicked: pageModel.reload() }
                SecondaryButton { objectName: "support-action-copy-id"; text: root.t.copyId; onClicked: pageModel.copySupportId() }
                PrimaryButton { objectName: "support-action-open"; text: root.t.open; onClicked: pageModel.openRustDesk() }
                SecondaryButton { objectName: "support-action-instructions"; text: root.t.instructions; onClicked: missingDialog.open() }
                SecondaryButton { objectName: "support-action-copy-diagnostics"; text: root.t.copyDiagnostics; onClicked: pageModel.copyDiagnostics() }
                SecondaryButton {
                    objectName: "support-action-import"
                    visible: pageModel.canManageSupport
                    text: root.t.importButton
                    onClicked: {
                        pageModel.clearImportStatus()
                        importText.text = ""
                        importDialog.open()
                    }
                }
            }

            Label { text: root.t.journalTitle; font.bold: true; font.pixelSize: Theme.fontSizeSubtitle; color: Theme.onSurface }
            Label { width: parent.width; text: root.t.journalText; color: Theme.onSurface; wrapMode: Text.Wrap }
            Row {
                spacing: Theme.spacingSmall
                SecondaryButton {
                    objectName: "support-journal-check"
                    text: root.t.journalButton
                    enabled: !pageModel.chainRunning
                    onClicked: pageModel.controleerKeten()
                }
                BusyIndicator {
                    visible: pageModel.chainRunning
                    running: pageModel.chainRunning
                    height: Theme.controlHeight
                    width: height
                }
            }
            KetenUitslagKaart {
                visible: pageModel.hasChainResult
                width: parent.width
                result: pageModel.chainCard
            }

            Label { text: root.t.modeTitle; font.bold: true; font.pixelSize: Theme.fontSizeSubtitle; color: Theme.onSurface }
            Row {
                spacing: 0
                Repeater {
                    model: root.t.modes
                    Button {
                        objectName: "support-mode-" + index
                        readonly property bool selected: index === pageModel.modeIndex
                        text: modelData
                        enabled: pageModel.canManageSupport
                        checkable: false
                        onClicked: if (!selected) pageModel.saveMode(index)
                        contentItem: Label {
                            text: parent.text
                            color: parent.selected ? Theme.onPrimary : Theme.onSurface
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            implicitWidth: 120
                            implicitHeight: Theme.controlHeight
                            color: parent.selected ? Theme.primary : Theme.surface
                            border.color: Theme.outline
                            opacity: parent.enabled ? 1.0 : 0.5
                        }
                    }
                }
            }
            Label {
                objectName: "support-mode-hint"
                visible: !pageModel.canManageSupport
                text: root.t.modeHint
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.mutedText
            }

            Label { text: root.t.readinessTitle; font.bold: true; font.pixelSize: Theme.fontSizeSubtitle; color: Theme.onSurface }
            Rectangle {
                objectName: "support-readiness-card"
                width: parent.width
                radius: Theme.radius
                color: Theme.card
                border.color: Theme.outlineVariant
                implicitHeight: readinessColumn.implicitHeight + 2 * Theme.spacing
                Column {
                    id: readinessColumn
                    x: Theme.spacing
                    y: Theme.spacing
                    width: parent.width - 2 * Theme.spacing
                    spacing: Theme.spacingSmall
                    Label {
                        objectName: "support-readiness-title"
                        text: pageModel.readinessTitle
                        font.bold: true
                        color: pageModel.ready ? Theme.success : Theme.warning
                    }
                    Repeater {
                        model: pageModel.readinessLines
                        Label {
                            objectName: "support-readiness-line-" + index
                            width: readinessColumn.width
                            text: modelData.text
                            color: Theme.onSurface
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            Rectangle {
                objectName: "support-version-warning"
                visible: pageModel.versionWarning !== ""
                width: parent.width
                radius: Theme.radius
                color: Theme.warningContainer
                implicitHeight: warningLabel.implicitHeight + 2 * Theme.spacing
                Label {
                    id: warningLabel
                    x: Theme.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 2 * Theme.spacing
                    text: "\u26A0 " + pageModel.versionWarning
                    color: Theme.onWarningContainer
                    wrapMode: Text.Wrap
                }
            }

            Label { text: root.t.networkTitle; font.bold: true; font.pixelSize: Theme.fontSizeSubtitle; color: Theme.onSurface }
            Column {
                objectName: "support-network-rows"
                width: parent.width
                Repeater {
                    model: pageModel.networkRows
                    SupportKvRow { objectName: "support-network-row-" + index; label: modelData.label; value: modelData.value }
                }
            }

            Label { text: root.t.diagnosticsTitle; font.bold: true; font.pixelSize: Theme.fontSizeSubtitle; color: Theme.onSurface }
            Column {
                objectName: "support-diagnostics-rows"
                width: parent.width
                Repeater {
                    model: pageModel.diagnosticsRows
                    SupportKvRow { objectName: "support-diagnostics-row-" + index; label: modelData.label; value: modelData.value }
                }
            }
        }
    }

    UpdateInstallDialog {
        flow: updateCard.flow
    }

    SupportDialogFrame {
        id: notReadyDialog
        objectName: "support-not-ready-dialog"
        Column {
            width: parent.width
            spacing: Theme.spacingSmall
            Label { text: root.t.notReadyTitle; font.bold: true; font.pixelSize: Theme.fontSizeTitle; color: Theme.onSurface }
            Repeater {
                model: pageModel.notReadyLines
                Label {
                    objectName: "support-not-ready-line-" + index
                    width: parent.width
                    text: modelData.text
                    color: modelData.ok ? Theme.success : Theme.onSurface
                    wrapMode: Text.Wrap
                }
            }
            FlatButton { objectName: "support-not-ready-close"; anchors.right: parent.right; text: root.t.close; onClicked: notReadyDialog.close() }
        }
    }

    SupportDialogFrame {
        id: missingDialog
        objectName: "support-missing-dialog"
        Column {
            width: parent.width
            spacing: Theme.spacing
            Label { text: root.t.missingTitle; font.bold: true; font.pixelSize: Theme.fontSizeTitle; color: Theme.onSurface }
            Label { width: parent.width; text: root.t.missingText; wrapMode: Text.Wrap; color: Theme.onSurface }
            Row {
                anchors.right: parent.right
                spacing: Theme.spacingSmall
                FlatButton { objectName: "support-missing-close"; text: root.t.close; onClicked: missingDialog.close() }
                FlatButton { objectName: "support-missing-website"; text: root.t.website; onClicked: pageModel.openRustDeskWebsite() }
            }
        }
    }

    SupportDialogFrame {
        id: importDialog
        objectName: "support-import-dialog"
        dialogWidth: 560
        onOpenedChanged: if (!opened) importText.focus = false
        Column {
            width: parent.width
            spacing: Theme.spacingSmall
            Label { text: root.t.importTitle; font.bold: true; font.pixelSize: Theme.fontSizeTitle; color: Theme.onSurface }
            Label { width: parent.width; text: root.t.importNote; font.pixelSize: Theme.fontSizeCaption; color: Theme.mutedText; wrapMode: Text.Wrap }
            TextArea {
                id: importText
                objectName: "support-import-text"
                width: parent.width
                height: 8 * font.pixelSize * 1.4 + topPadding + bottomPadding
                placeholderText: root.t.importHint
                wrapMode: TextEdit.WrapAnywhere
                background: Rectangle { border.color: Theme.outline; radius: Theme.radius; color: Theme.surfaceContainerLowest }
            }
            Label {
                objectName: "support-import-status"
                visible: text !== ""
                width: parent.width
                text: pageModel.importStatus
                font.pixelSize: Theme.fontSizeCaption
                color: Theme.onSurface
                wrapMode: Text.Wrap
            }
            Row {
                anchors.right: parent.right
                spacing: Theme.spacingSmall
                FlatButton { objectName: "support-import-close"; text: root.t.close; onClicked: importDialog.close() }
                SecondaryButton { objectName: "support-import-validate"; text: root.t.validate; onClicked: pageModel.validateImport(importText.text) }
                PrimaryButton { objectName: "support-import-save"; text: root.t.save; onClicked: pageModel.saveImport(importText.text) }
            }
        }
    }
}
