import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme
import Venquil.Backoffice

// The frame of an article management dialog: title, scrolling content of `preferredWidth`, the actions
// "Verwijderen" (danger, optional), "Annuleren" and "Opslaan" (or `saveText`). Closes when its model says finished().
Popup {
    id: dialog
    property var model: null
    property string title: ""
    property real preferredWidth: 520
    property bool showDelete: false
    property bool saveEnabled: true
    property string saveText: "Opslaan"
    property string deleteKey: ""
    property string saveKey: ""
    property string cancelKey: ""
    default property alias content: body.data
    signal saveClicked()
    signal deleteClicked()

    readonly property real windowWidth: parent ? parent.width : 1280
    readonly property var inset: VenquilAdmin.venquilAdminDialogInset(windowWidth)
    readonly property real boxWidth: VenquilAdmin.venquilAdminDialogWidth(windowWidth, preferredWidth)

    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: T.Overlay.overlay
    width: boxWidth + 48
    height: Math.min(implicitHeight, (parent ? parent.height : 720) - inset.top - inset.bottom)
    padding: 0

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close()
        }
    }

    background: Rectangle {
        radius: 16
        color: Theme.card
    }
    T.Overlay.modal: Rectangle {
        color: Theme.shadow
    }

    contentItem: ColumnLayout {
        spacing: 0
        Label {
            objectName: "article-dialog-title"
            Layout.fillWidth: true
            Layout.margins: 24
            Layout.bottomMargin: 12
            text: dialog.title
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeTitle
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Flickable {
            id: scroller
            objectName: "article-dialog-scroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: body.implicitHeight
            contentWidth: width
            contentHeight: body.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            ColumnLayout {
                id: body
                x: 24
                width: dialog.boxWidth
                spacing: 10
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 24
            Layout.topMargin: 12
            spacing: 8
            ArticleButton {
                objectName: dialog.deleteKey
                visible: dialog.showDelete
                text: "Verwijderen"
                plain: true
                fill: Theme.danger
                onClicked: dialog.deleteClicked()
            }
            Item {
                Layout.fillWidth: true
            }
            ArticleButton {
                objectName: dialog.cancelKey !== "" ? dialog.cancelKey : "article-dialog-cancel"
                text: "Annuleren"
                outlined: true
                onClicked: dialog.model.cancel()
            }
            ArticleButton {
                objectName: dialog.saveKey !== "" ? dialog.saveKey : "article-dialog-save"
                text: dialog.saveText
                enabled: dialog.saveEnabled
                onClicked: dialog.saveClicked()
            }
        }
    }
}
