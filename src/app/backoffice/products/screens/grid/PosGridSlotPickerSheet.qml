import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Venquil.Theme

// The product chooser of a tapped cell: 72 % of the window high, a search over name and sku, "Cel
// leegmaken", "Sluiten" and the products. Closes when its model says finished().
Popup {
    id: sheet
    property var model: null
    readonly property var v: model ? model.view : ({})

    objectName: "pos-grid-slot-picker"
    modal: true
    closePolicy: Popup.NoAutoClose
    parent: T.Overlay.overlay
    x: 0
    height: (parent ? parent.height : 720) * 0.72
    y: (parent ? parent.height : 720) - height
    width: parent ? parent.width : 1280
    padding: 16

    Connections {
        target: sheet.model
        function onFinished() {
            sheet.close()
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
        spacing: 8
        Label {
            Layout.fillWidth: true
            text: sheet.v.title || ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeSubtitle
            font.weight: Font.Bold
            color: Theme.onSurface
        }
        TextField {
            objectName: "pos-grid-slot-picker-search"
            Layout.fillWidth: true
            placeholderText: "\u2315  Zoek artikel of SKU"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            onTextEdited: sheet.model.set("query", text)
        }
        RowLayout {
            Layout.fillWidth: true
            ArticleButton {
                objectName: "pos-grid-slot-picker-clear"
                text: "\u2573  Cel leegmaken"
                plain: true
                onClicked: sheet.model.clearCell()
            }
            Item {
                Layout.fillWidth: true
            }
            ArticleButton {
                objectName: "pos-grid-slot-picker-close"
                text: "Sluiten"
                outlined: true
                onClicked: sheet.model.cancel()
            }
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: sheet.v.loading === true
            running: visible
        }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: sheet.v.items || []
            ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
            delegate: ItemDelegate {
                objectName: "pos-grid-slot-picker-item-" + modelData.id
                width: ListView.view.width
                onClicked: sheet.model.choose(modelData.id)
                contentItem: RowLayout {
                    spacing: 10
                    Rectangle {
                        width: 12
                        height: 12
                        radius: 6
                        color: modelData.accent !== "" ? modelData.accent : Theme.outline
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            Layout.fillWidth: true
                            text: modelData.name
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeBody
                            color: Theme.onSurface
                        }
                        Label {
                            Layout.fillWidth: true
                            visible: modelData.sku !== ""
                            text: modelData.sku
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontSizeCaption
                            color: Theme.mutedText
                        }
                    }
                }
            }
        }
    }
}
