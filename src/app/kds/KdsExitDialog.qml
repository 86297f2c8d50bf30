import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme

// The question before the device leaves the kitchen display mode: cancel answers no, the emphasised
// button yes; dismissing the dialog counts as no.
Popup {
    id: dialog
    objectName: "kds-exit-popup"
    property string title: ""
    property string body: ""
    property string cancelLabel: ""
    property string yesLabel: ""
    // Set to true by the yes button; read when the dialog closes.
    property bool answer: false

    modal: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    anchors.centerIn: T.Overlay.overlay
    width: Math.min(520, (T.Overlay.overlay ? T.Overlay.overlay.width : 600) - 48)
    padding: 24

    background: Rectangle {
        radius: Theme.radius * 3
        color: Theme.surface
    }

    contentItem: ColumnLayout {
        objectName: "kds-exit-dialog"
        spacing: 16
        Label {
            objectName: "kds-exit-title"
            Layout.fillWidth: true
            text: dialog.title
            color: Theme.onSurface
            font.pixelSize: 20
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "kds-exit-body"
            Layout.fillWidth: true
            text: dialog.body
            color: Theme.onSurface
            font.pixelSize: 16
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item {
                Layout.fillWidth: true
            }
            FlatButton {
                objectName: "kds-exit-cancel"
                text: dialog.cancelLabel
                onClicked: dialog.close()
            }
            PrimaryButton {
                objectName: "kds-exit-yes"
                text: dialog.yesLabel
                onClicked: {
                    dialog.answer = true
                    dialog.close()
                }
            }
        }
    }
}
