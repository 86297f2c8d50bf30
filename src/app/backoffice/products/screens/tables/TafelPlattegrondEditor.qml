import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Backoffice

// The floor plan editor: the read-only text, the hint with the save button, the tables not yet on the plan,
// the canvas with every placed table (a drag moves it on the grid, a tap selects it) and the selected
// table's properties. Everything it shows comes from TafelPlattegrondEditorModel.
ColumnLayout {
    id: root
    property TafelPlattegrondEditorModel editor: null
    readonly property var selection: editor ? editor.selection : ({})
    readonly property bool hasSelection: selection.title !== undefined
    readonly property var placed: editor ? editor.placed : []

    spacing: 10

    Binding {
        target: root.editor
        property: "viewWidth"
        value: scroller.width
        when: root.editor !== null && scroller.width > 0
    }

    Label {
        objectName: "plattegrond-alleen-lezen"
        Layout.fillWidth: true
        visible: root.editor && root.editor.readOnly
        text: root.editor ? root.editor.readOnlyText : ""
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        color: Theme.danger
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Label {
            objectName: "plattegrond-hint"
            Layout.fillWidth: true
            text: "Sleep een tafel naar zijn plek in de zaal."
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.mutedText
        }
        Label {
            objectName: "plattegrond-melding"
            visible: text !== ""
            text: root.editor ? root.editor.notice : ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.primary
        }
        ArticleButton {
            objectName: "plattegrond-opslaan"
            text: "\u2713  " + (root.editor ? root.editor.saveLabel : "")
            enabled: root.editor && root.editor.saveEnabled
            onClicked: root.editor.save()
        }
    }

    Label {
        objectName: "plattegrond-niet-geplaatst"
        Layout.fillWidth: true
        visible: text !== ""
        text: root.editor ? root.editor.unplacedText : ""
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeCaption
        color: Theme.mutedText
    }
    Flow {
        Layout.fillWidth: true
        visible: root.editor && root.editor.unplaced.length > 0
        spacing: 6
        Repeater {
            model: root.editor ? root.editor.unplaced : []
            delegate: ArticleButton {
                required property var modelData
                objectName: "plattegrond-plaats-" + modelData.id
                implicitHeight: 36
                text: modelData.label
                outlined: true
                enabled: !root.editor.readOnly
                onClicked: root.editor.place(modelData.id)
            }
        }
    }

    Flickable {
        id: scroller
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 120
        contentWidth: width
        contentHeight: canvas.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        Rectangle {
            id: canvas
            objectName: "plattegrond-editor-vlak"
            width: root.editor ? root.editor.canvasWidth : 0
            height: root.editor ? root.editor.canvasHeight : 0
            radius: 8
            color: Theme.surfaceContainerLow
            border.width: 1
            border.color: Theme.outlineVariant

            // By count, not by the list: a change of the list (a selection, a drag step) must not rebuild
            // the delegates, or the table being pressed would be destroyed under the pointer.
            Repeater {
                model: root.placed.length
                delegate: Rectangle {
                    id: table
                    required property int index
                    readonly property var modelData: root.placed[index] || ({})
                    objectName: "plattegrond-tafel-" + modelData.id
                    x: modelData.x
                    y: modelData.y
                    width: modelData.width
                    height: modelData.height
                    radius: modelData.round ? Math.min(width, height) / 2 : 8
                    color: modelData.selected ? Theme.primaryContainer : Theme.surfaceContainerHighest
                    border.width: modelData.selected ? 2 : 1
                    border.color: modelData.selected ? Theme.primary : Theme.outline

                    Label {
                        anchors.fill: parent
                        anchors.margins: 4
                        text: table.modelData.number
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.family: Theme.fontFamily
                        font.pixelSize: table.modelData.fontSize
                        font.weight: Font.Bold
                        color: table.modelData.selected ? Theme.onPrimaryContainer : Theme.onSurface
                    }
                    MouseArea {
                        property point start
                        anchors.fill: parent
                        preventStealing: true
                        onPressed: mouse => {
                            start = mapToItem(canvas, mouse.x, mouse.y)
                            root.editor.select(table.modelData.id)
                            root.editor.beginDrag(table.modelData.id)
                        }
                        onPositionChanged: mouse => {
                            const at = mapToItem(canvas, mouse.x, mouse.y)
                            root.editor.dragBy(table.modelData.id, at.x - start.x, at.y - start.y)
                        }
                    }
                }
            }
        }
    }

    Flow {
        objectName: "plattegrond-eigenschappen"
        Layout.fillWidth: true
        visible: root.hasSelection
        spacing: 16

        Label {
            height: 44
            verticalAlignment: Text.AlignVCenter
            text: root.selection.title || ""
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeSubtitle
            font.weight: Font.Bold
            color: Theme.onSurface
        }
        Repeater {
            model: [{key: "breedte", label: "Breedte", value: root.selection.width, less: root.selection.widthLess,
                     more: root.selection.widthMore},
                    {key: "hoogte", label: "Hoogte", value: root.selection.height, less: root.selection.heightLess,
                     more: root.selection.heightMore}]
            delegate: Row {
                required property var modelData
                spacing: 6
                Label {
                    height: 44
                    verticalAlignment: Text.AlignVCenter
                    text: modelData.label
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.mutedText
                }
                ArticleButton {
                    objectName: "plattegrond-" + modelData.key + "-min"
                    width: 44
                    text: "\u2212"
                    outlined: true
                    enabled: modelData.less === true
                    onClicked: modelData.key === "breedte" ? root.editor.stepWidth(-1) : root.editor.stepHeight(-1)
                }
                Label {
                    objectName: "plattegrond-" + modelData.key + "-waarde"
                    width: 44
                    height: 44
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: modelData.value !== undefined ? String(modelData.value) : ""
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                    color: Theme.onSurface
                }
                ArticleButton {
                    objectName: "plattegrond-" + modelData.key + "-plus"
                    width: 44
                    text: "+"
                    outlined: true
                    enabled: modelData.more === true
                    onClicked: modelData.key === "breedte" ? root.editor.stepWidth(1) : root.editor.stepHeight(1)
                }
            }
        }
        ArticleChoice {
            objectName: "plattegrond-vorm"
            width: 160
            choices: root.selection.shapes || []
            currentIndex: root.selection.shapeIndex !== undefined ? root.selection.shapeIndex : -1
            enabled: root.selection.editable === true
            onPicked: value => root.editor.setShape(value)
        }
        ArticleChoice {
            objectName: "plattegrond-rotatie"
            width: 120
            choices: root.selection.rotations || []
            currentIndex: root.selection.rotationIndex !== undefined ? root.selection.rotationIndex : -1
            enabled: root.selection.editable === true
            onPicked: value => root.editor.setRotation(value)
        }
        ArticleButton {
            objectName: "plattegrond-haal-weg"
            text: "\u2715  Van plattegrond halen"
            outlined: true
            fill: Theme.danger
            enabled: root.selection.editable === true
            onClicked: root.editor.removeSelected()
        }
    }
}
