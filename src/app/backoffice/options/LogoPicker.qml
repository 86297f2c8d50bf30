import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// One logo of the receipt: a 100 × 70 preview (a broken-image icon when the file does not decode, an
// image icon without a file), the file name, "Kiezen", "Verwijderen" and the format hint.
Row {
    id: root
    property string key: ""
    property string path: ""
    property string fileName: ""
    property bool previewOk: false
    signal pick()
    signal clear()
    spacing: 16
    // Fills the form's width; the text column takes what the preview leaves, at most 360.
    width: parent ? parent.width : implicitWidth

    Rectangle {
        objectName: root.key + "-preview"
        width: 100
        height: 70
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: Theme.outlineVariant
        Image {
            objectName: root.key + "-image"
            anchors.fill: parent
            anchors.margins: 4
            visible: root.path !== "" && root.previewOk
            source: visible ? "file:" + root.path : ""
            fillMode: Image.PreserveAspectFit
            asynchronous: false
            cache: false
        }
        Label {
            objectName: root.key + "-icon"
            anchors.centerIn: parent
            visible: root.path === "" || !root.previewOk
            text: root.path === "" ? "\u25A1" : "\u2715"
            font.pixelSize: 28
            color: Theme.mutedText
        }
    }
    Column {
        spacing: 6
        width: Math.max(0, Math.min(360, root.width - 100 - root.spacing))
        Label {
            objectName: root.key + "-name"
            width: parent.width
            visible: root.path !== ""
            text: root.fileName
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeDetail
            color: Theme.onSurface
        }
        Row {
            spacing: 8
            SecondaryButton {
                objectName: root.key + "-kiezen"
                text: "Kiezen"
                enabled: root.enabled
                onClicked: root.pick()
            }
            FlatButton {
                objectName: root.key + "-verwijderen"
                visible: root.path !== ""
                text: "Verwijderen"
                enabled: root.enabled
                onClicked: root.clear()
            }
        }
        Label {
            objectName: root.key + "-hint"
            width: parent.width
            text: "PNG, JPEG of BMP, max. ~1 MB. Als het logo niet ondersteund wordt door de printer, wordt alleen de tekst geprint."
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.mutedText
        }
    }
}
