import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Sales

// The split sheet: per bill line how many go to the new part, and what to do with that part.
TableChoiceDialogFrame {
    id: root
    objectName: "split-bill-sheet"
    sheet: true
    title: dialogs.title
    contentHeight: intro.implicitHeight + 8 + dialogs.splitLines.length * 56

    Label {
        id: intro
        width: parent.width
        text: root.dialogs.texts.splitsUitleg
        wrapMode: Text.WordWrap
        color: Theme.mutedText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
    }

    ListView {
        id: list
        objectName: "split-bill-lines"
        anchors.top: intro.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: root.dialogs.splitLines
        boundsBehavior: Flickable.StopAtBounds
        delegate: Item {
            id: line
            required property var modelData
            objectName: "split-line-" + modelData.key
            width: ListView.view.width
            height: 56
            RowLayout {
                anchors.fill: parent
                spacing: 8
                Label {
                    Layout.preferredWidth: 72
                    text: line.modelData.aantalTekst + " ×"
                    color: Theme.mutedText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeBody
                }
                Label {
                    Layout.fillWidth: true
                    text: line.modelData.label
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeSubtitle
                    elide: Text.ElideRight
                }
                SecondaryButton {
                    objectName: "split-min-" + line.modelData.key
                    Layout.preferredWidth: 48
                    enabled: line.modelData.count > 0
                    text: root.dialogs.texts.min
                    onClicked: root.dialogs.stepSplit(line.modelData.key, -1)
                }
                Label {
                    objectName: "split-count-" + line.modelData.key
                    Layout.preferredWidth: 40
                    horizontalAlignment: Text.AlignHCenter
                    text: line.modelData.count
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontSizeSubtitle
                    font.bold: true
                }
                SecondaryButton {
                    objectName: "split-plus-" + line.modelData.key
                    Layout.preferredWidth: 48
                    enabled: line.modelData.count < line.modelData.maximum
                    text: root.dialogs.texts.plus
                    onClicked: root.dialogs.stepSplit(line.modelData.key, 1)
                }
            }
        }
    }

    actions: [
        FlatButton {
            objectName: "split-annuleren"
            text: root.dialogs.texts.annuleren
            onClicked: root.dialogs.dismiss()
        },
        Repeater {
            model: root.dialogs.splitModes
            delegate: PrimaryButton {
                required property var modelData
                objectName: modelData.key
                enabled: root.dialogs.splitHasSelection
                text: modelData.label
                onClicked: root.dialogs.answer(modelData.mode)
            }
        }
    ]
}
