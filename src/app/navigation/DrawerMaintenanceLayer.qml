import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// What the maintenance actions of the drawer show over the page: the progress dialog, the installation
// reset sheet, the "RESET" question of the complete reset, the empty-table list and the file-open dialog
// of the restore. The questions themselves go through the page's dialogs layer.
Item {
    id: root
    required property PosShellPageState page
    readonly property DrawerSupportAdminIntents intents: lookup.intents

    DrawerMaintenanceLookup {
        id: lookup
        page: root.page
    }
    Component.onCompleted: if (intents) intents.setDialogHost(root)

    component Scrim: Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.45
        MouseArea {
            anchors.fill: parent
        }
    }
    component DangerButton: Button {
        id: button
        property bool danger: true
        Layout.preferredHeight: 44
        font.family: Theme.fontFamily
        contentItem: Label {
            text: button.text
            font: button.font
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: button.enabled ? (button.danger ? Theme.onDanger : Theme.onPrimary) : Theme.mutedText
        }
        background: Rectangle {
            radius: 10
            color: button.enabled ? (button.danger ? Theme.danger : Theme.primary) : Theme.surfaceContainerHigh
        }
    }

    // BackupVoortgangDialog: title, bar, step, note; no buttons and no way out.
    Item {
        anchors.fill: parent
        visible: root.intents && root.intents.progressOpen
        Scrim {}
        Rectangle {
            objectName: "backup-voortgang-dialog"
            anchors.centerIn: parent
            width: Math.min(420, parent.width - 48)
            height: progressColumn.implicitHeight + 48
            radius: 16
            color: Theme.card
            ColumnLayout {
                id: progressColumn
                anchors.fill: parent
                anchors.margins: 24
                spacing: 12
                Label {
                    objectName: "backup-voortgang-title"
                    text: root.intents ? root.intents.progressTitle : ""
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeTitle
                    font.weight: Font.Bold
                    color: Theme.onSurface
                }
                ProgressBar {
                    objectName: "backup-voortgang-bar"
                    Layout.fillWidth: true
                    indeterminate: !root.intents || root.intents.progressFraction < 0
                    value: root.intents && root.intents.progressFraction >= 0 ? root.intents.progressFraction : 0
                }
                Label {
                    objectName: "backup-voortgang-step"
                    Layout.fillWidth: true
                    text: root.intents ? root.intents.progressStep : ""
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    text: root.intents ? root.intents.progressNote : ""
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.mutedText
                }
            }
        }
    }

    // The installation reset sheet, two steps.
    Item {
        anchors.fill: parent
        visible: root.intents && root.intents.resetSheetOpen
        Rectangle {
            anchors.fill: parent
            color: "black"
            opacity: 0.45
            MouseArea {
                anchors.fill: parent
                onClicked: root.intents.resetCancel()
            }
        }
        Rectangle {
            objectName: "installation-reset-sheet"
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(560, parent.width)
            height: Math.min(parent.height - 24, sheetColumn.implicitHeight + 48)
            radius: 20
            color: Theme.surface
            MouseArea {
                anchors.fill: parent
            }
            ColumnLayout {
                id: sheetColumn
                anchors.fill: parent
                anchors.margins: 24
                spacing: 12

                // Step 1.
                Label {
                    visible: root.intents && root.intents.resetStep === 1
                    text: root.intents ? root.intents.texts.resetTitle : ""
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeTitle
                    font.weight: Font.Bold
                    color: Theme.danger
                }
                Rectangle {
                    visible: root.intents && root.intents.resetStep === 1
                    Layout.fillWidth: true
                    implicitHeight: warnColumn.implicitHeight + 24
                    radius: 12
                    color: Theme.dangerContainer
                    Column {
                        id: warnColumn
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 4
                        Label {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: root.intents ? root.intents.texts.resetWarning : ""
                            font.family: Theme.fontFamily
                            font.weight: Font.Bold
                            color: Theme.onDangerContainer
                        }
                        Label {
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: root.intents ? root.intents.texts.resetKeeps : ""
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeCaption
                            color: Theme.onDangerContainer
                        }
                    }
                }
                Rectangle {
                    visible: root.intents && root.intents.resetStep === 1
                    Layout.fillWidth: true
                    implicitHeight: cpColumn.implicitHeight + 24
                    radius: 12
                    color: Theme.successContainer
                    Column {
                        id: cpColumn
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 4
                        Label {
                            text: root.intents ? root.intents.texts.resetCheckpointTitle : ""
                            font.family: Theme.fontFamily
                            font.weight: Font.Bold
                            color: Theme.onSuccessContainer
                        }
                        Label {
                            objectName: "installation-reset-checkpoint-file"
                            width: parent.width
                            elide: Text.ElideRight
                            text: root.intents ? root.intents.resetCheckpointFile : ""
                            font.family: Theme.monoFontFamily
                            font.pixelSize: Theme.fontSizeCaption
                            color: Theme.onSuccessContainer
                        }
                        Label {
                            text: root.intents ? root.intents.resetCheckpointTime : ""
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeCaption
                            color: Theme.onSuccessContainer
                        }
                    }
                }
                Label {
                    visible: root.intents && root.intents.resetStep === 1
                    text: root.intents ? root.intents.texts.resetNoteLabel : ""
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.mutedText
                }
                TextField {
                    objectName: "installation-reset-note-field"
                    visible: root.intents && root.intents.resetStep === 1
                    Layout.fillWidth: true
                    placeholderText: root.intents ? root.intents.texts.resetNotePlaceholder : ""
                    maximumLength: root.intents ? root.intents.noteMaxLength : 0
                    text: root.intents ? root.intents.resetNote : ""
                    onTextEdited: root.intents.setResetNote(text)
                }
                Label {
                    visible: root.intents && root.intents.resetStep === 1
                    Layout.alignment: Qt.AlignRight
                    text: root.intents ? root.intents.resetNoteCount : ""
                    font.pixelSize: Theme.fontSizeCaption
                    color: Theme.mutedText
                }
                RowLayout {
                    visible: root.intents && root.intents.resetStep === 1
                    Layout.fillWidth: true
                    spacing: 12
                    Button {
                        objectName: "installation-reset-cancel-step1"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 44
                        text: root.intents ? root.intents.texts.cancel : ""
                        onClicked: root.intents.resetCancel()
                    }
                    DangerButton {
                        objectName: "installation-reset-next-step"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: root.intents ? root.intents.texts.resetNext : ""
                        onClicked: root.intents.resetNext()
                    }
                }

                // Step 2.
                Label {
                    visible: root.intents && root.intents.resetStep === 2
                    text: root.intents ? root.intents.texts.resetFinalTitle : ""
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeTitle
                    font.weight: Font.Bold
                    color: Theme.danger
                }
                Label {
                    visible: root.intents && root.intents.resetStep === 2
                    text: root.intents ? root.intents.texts.resetIrreversible : ""
                    font.family: Theme.fontFamily
                    font.weight: Font.Bold
                    color: Theme.danger
                }
                Label {
                    visible: root.intents && root.intents.resetStep === 2
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: root.intents ? root.intents.texts.resetFinalText : ""
                    font.family: Theme.fontFamily
                    color: Theme.onSurface
                }
                Label {
                    visible: root.intents && root.intents.resetStep === 2
                    text: root.intents ? root.intents.texts.resetTypePrompt : ""
                    font.family: Theme.fontFamily
                    color: Theme.onSurface
                }
                TextField {
                    id: confirmField
                    objectName: "installation-reset-confirm-field"
                    visible: root.intents && root.intents.resetStep === 2
                    Layout.fillWidth: true
                    placeholderText: root.intents ? root.intents.texts.resetWord : ""
                    inputMethodHints: Qt.ImhUppercaseOnly
                    text: root.intents ? root.intents.resetConfirmText : ""
                    onTextEdited: root.intents.setResetConfirmText(text)
                    onVisibleChanged: if (visible) forceActiveFocus()
                }
                RowLayout {
                    visible: root.intents && root.intents.resetStep === 2
                    Layout.fillWidth: true
                    spacing: 12
                    Button {
                        objectName: "installation-reset-back-step"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 44
                        text: root.intents ? root.intents.texts.resetBack : ""
                        onClicked: root.intents.resetBack()
                    }
                    DangerButton {
                        objectName: "installation-reset-confirm-button"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        enabled: root.intents && root.intents.resetConfirmed
                        text: root.intents ? root.intents.texts.resetConfirm : ""
                        onClicked: root.intents.resetConfirm()
                    }
                }
            }
        }
    }

    // The complete reset's "RESET" question.
    Item {
        anchors.fill: parent
        visible: root.intents && root.intents.completeResetTypingOpen
        Scrim {}
        Rectangle {
            objectName: "complete-reset-confirm-dialog"
            anchors.centerIn: parent
            width: Math.min(420, parent.width - 48)
            height: typingColumn.implicitHeight + 48
            radius: 16
            color: Theme.card
            ColumnLayout {
                id: typingColumn
                anchors.fill: parent
                anchors.margins: 24
                spacing: 12
                Label {
                    text: root.intents ? root.intents.texts.completeTitle : ""
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeTitle
                    font.weight: Font.Bold
                    color: Theme.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: root.intents ? root.intents.texts.completePrompt : ""
                    font.family: Theme.fontFamily
                    color: Theme.onSurface
                }
                TextField {
                    objectName: "complete-reset-confirm-field"
                    Layout.fillWidth: true
                    placeholderText: root.intents ? root.intents.texts.resetWord : ""
                    inputMethodHints: Qt.ImhUppercaseOnly
                    onTextEdited: root.intents.setCompleteResetText(text)
                    onVisibleChanged: {
                        text = ""
                        if (visible)
                            forceActiveFocus()
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Button {
                        objectName: "complete-reset-cancel"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 44
                        text: root.intents ? root.intents.texts.cancel : ""
                        onClicked: root.intents.answerCompleteReset(false)
                    }
                    DangerButton {
                        objectName: "complete-reset-confirm-button"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        enabled: root.intents && root.intents.completeResetTypingOk
                        text: root.intents ? root.intents.texts.completeConfirm : ""
                        onClicked: root.intents.answerCompleteReset(true)
                    }
                }
            }
        }
    }

    // "Lege tafel vrijgeven": the occupied tables.
    Item {
        anchors.fill: parent
        visible: root.intents && root.intents.tafelListOpen
        Rectangle {
            anchors.fill: parent
            color: "black"
            opacity: 0.45
            MouseArea {
                anchors.fill: parent
                onClicked: root.intents.closeTafelList()
            }
        }
        Rectangle {
            objectName: "support-lege-tafel-lijst"
            anchors.centerIn: parent
            width: Math.min(480 + 48, parent.width - 32)
            height: Math.min(parent.height - 48, listColumn.implicitHeight + 48)
            radius: 16
            color: Theme.card
            MouseArea {
                anchors.fill: parent
            }
            ColumnLayout {
                id: listColumn
                anchors.fill: parent
                anchors.margins: 24
                spacing: 8
                Label {
                    text: root.intents ? root.intents.texts.tafelTitle : ""
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeTitle
                    font.weight: Font.Bold
                    color: Theme.onSurface
                }
                Label {
                    objectName: "support-lege-tafel-leeg"
                    visible: root.intents && root.intents.tafelRows.length === 0
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: root.intents ? root.intents.texts.tafelEmpty : ""
                    font.family: Theme.fontFamily
                    color: Theme.onSurface
                }
                ListView {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(contentHeight, 360)
                    clip: true
                    model: root.intents ? root.intents.tafelRows : []
                    delegate: ItemDelegate {
                        id: row
                        required property var modelData
                        objectName: modelData.objectName
                        width: ListView.view.width
                        height: 56
                        enabled: modelData.enabled
                        onClicked: root.intents.chooseTafel(modelData.tableId)
                        contentItem: RowLayout {
                            spacing: 12
                            opacity: row.enabled ? 1 : 0.45
                            Label {
                                text: root.intents ? root.intents.texts.tafelGlyph : ""
                                font.pixelSize: 20
                                color: Theme.onSurface
                            }
                            Column {
                                Layout.fillWidth: true
                                Label {
                                    width: parent.width
                                    text: row.modelData.naam
                                    font.family: Theme.fontFamily
                                    font.weight: Font.DemiBold
                                    color: Theme.onSurface
                                }
                                Label {
                                    width: parent.width
                                    text: row.modelData.subtitle
                                    elide: Text.ElideRight
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontSizeCaption
                                    color: Theme.mutedText
                                }
                            }
                        }
                    }
                }
                Button {
                    objectName: "support-lege-tafel-sluiten"
                    Layout.alignment: Qt.AlignRight
                    text: root.intents ? root.intents.texts.close : ""
                    onClicked: root.intents.closeTafelList()
                }
            }
        }
    }

    FileDialog {
        id: fileDialog
        title: root.intents ? root.intents.texts.filePickTitle : ""
        nameFilters: root.intents ? [root.intents.texts.filePickFilter] : []
        fileMode: FileDialog.OpenFile
        acceptLabel: root.intents ? root.intents.texts.filePickAccept : ""
        rejectLabel: root.intents ? root.intents.texts.filePickReject : ""
        currentFolder: root.intents ? root.intents.filePickFolder : ""
        onAccepted: root.intents.answerFilePick(selectedFile.toString())
        onRejected: root.intents.answerFilePick("")
    }
    Connections {
        target: root.intents
        function onFilePickChanged() {
            if (root.intents.filePickOpen)
                fileDialog.open()
        }
    }
}
