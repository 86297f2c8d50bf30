import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Support

// "Update installeren": the install's progress; only the installer closes it.
SupportDialogFrame {
    id: dialog
    objectName: "update-install-dialog"
    property UpdateInstallFlow flow: null
    opened: flow !== null && flow.open
    closeOnScrim: false
    dialogWidth: 420
    Column {
        width: parent.width
        spacing: Theme.spacing
        Label { text: dialog.flow ? dialog.flow.title : ""; font.bold: true; font.pixelSize: Theme.fontSizeTitle; color: Theme.onSurface }
        ProgressBar {
            objectName: "update-install-progress"
            width: parent.width
            indeterminate: dialog.flow ? dialog.flow.indeterminate : true
            value: dialog.flow ? dialog.flow.fraction : 0
        }
        Label { objectName: "update-install-step"; text: dialog.flow ? dialog.flow.stepText : ""; color: Theme.onSurface }
        Label {
            width: parent.width
            text: dialog.flow ? dialog.flow.note : ""
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.mutedText
            wrapMode: Text.Wrap
        }
    }
}
