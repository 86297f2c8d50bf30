import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme
import Venquil.Backoffice

// "Print op printer(s)": one selectable chip per key; keeps no state — a toggle hands the complete new choice
// (in the order chosen) to picked(), the owner passes it back as `chosen`.
ColumnLayout {
    id: picker
    property var labels: ({})
    property var chosen: []
    property string title: "Print op printer(s)"
    signal picked(var keys)

    spacing: 6
    Layout.topMargin: 12
    Label {
        text: picker.title
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        font.weight: Font.Bold
        color: Theme.onSurface
    }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: ArticlePickers.printerRoleChips(picker.labels, picker.chosen)
            delegate: Button {
                id: chip
                required property var modelData
                objectName: "printer-role-chip-" + modelData.key
                checkable: true
                checked: modelData.selected
                enabled: picker.enabled
                focusPolicy: Qt.NoFocus
                implicitHeight: 36
                text: modelData.text
                font.family: Theme.fontFamily
                font.pixelSize: 13
                onToggled: picker.picked(ArticlePickers.toggled(picker.chosen, modelData.key, checked))
                background: Rectangle {
                    radius: 18
                    color: chip.checked ? Theme.secondaryContainer : Theme.surface
                    border.width: 1
                    border.color: chip.checked ? Theme.primary : Theme.outline
                }
                contentItem: Label {
                    text: chip.text
                    font: chip.font
                    leftPadding: 6
                    rightPadding: 6
                    verticalAlignment: Text.AlignVCenter
                    color: chip.checked ? Theme.onSecondaryContainer : Theme.onSurface
                }
            }
        }
    }
}
