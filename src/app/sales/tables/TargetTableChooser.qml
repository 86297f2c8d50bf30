import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// "Naar welke tafel?": a sheet along the bottom edge with the other tables; a row answers its table.
TableChoiceDialogFrame {
    id: root
    objectName: "split-target-sheet"
    sheet: true
    title: dialogs.title
    contentHeight: dialogs.tables.length * 60

    ListView {
        id: list
        objectName: "split-target-tables"
        anchors.fill: parent
        clip: true
        model: root.dialogs.tables
        boundsBehavior: Flickable.StopAtBounds
        delegate: ItemDelegate {
            id: row
            required property var modelData
            objectName: modelData.key
            width: ListView.view.width
            height: 60
            onClicked: root.dialogs.answer(modelData.tableId)
            contentItem: Column {
                spacing: 2
                Label {
                    width: parent.width
                    text: row.modelData.titel
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeSubtitle
                    color: Theme.onSurface
                    elide: Text.ElideRight
                }
                Label {
                    width: parent.width
                    text: row.modelData.ondertitel
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.mutedText
                    elide: Text.ElideRight
                }
            }
        }
    }
}
