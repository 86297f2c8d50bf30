import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// "Tafel terughalen": the recently paid table receipts; a row brings that receipt back, "Zoek op bonnummer"
// searches one by its number.
TableChoiceDialogFrame {
    id: root
    objectName: "tafel-terughalen-dialoog"
    title: dialogs.title
    contentHeight: dialogs.rows.length === 0 ? emptyText.implicitHeight : dialogs.rows.length * 64

    Label {
        id: emptyText
        objectName: "tafel-terughalen-leeg"
        visible: root.dialogs.rows.length === 0
        width: parent.width
        text: root.dialogs.text
        wrapMode: Text.WordWrap
        color: Theme.mutedText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
    }

    ListView {
        id: list
        objectName: "tafel-terughalen-lijst"
        visible: root.dialogs.rows.length > 0
        anchors.fill: parent
        clip: true
        model: root.dialogs.rows
        boundsBehavior: Flickable.StopAtBounds
        delegate: ItemDelegate {
            id: row
            required property var modelData
            required property int index
            objectName: modelData.key
            width: ListView.view.width
            height: 64
            padding: 0
            onClicked: root.dialogs.answer(modelData.saleId)
            background: Rectangle {
                color: row.down ? Theme.surfaceContainerHigh : "transparent"
                Rectangle {
                    visible: row.index > 0
                    anchors.top: parent.top
                    width: parent.width
                    height: 1
                    color: Theme.divider
                }
            }
            contentItem: RowLayout {
                id: rowContent
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.titel
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeSubtitle
                        font.bold: true
                        color: Theme.onSurface
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.onderregel
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontSizeBody
                        color: Theme.mutedText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                Label {
                    Layout.rightMargin: 8
                    text: row.modelData.bedrag
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeSubtitle
                    font.bold: true
                    color: Theme.onSurface
                }
            }
        }
    }

    actions: [
        FlatButton {
            objectName: "tafel-terughalen-bonnummer"
            text: root.dialogs.texts.zoekOpBonnummer
            onClicked: root.dialogs.answer(root.dialogs.texts.zoeken)
        },
        FlatButton {
            objectName: "tafel-terughalen-annuleren"
            text: root.dialogs.texts.annuleren
            onClicked: root.dialogs.dismiss()
        }
    ]
}
