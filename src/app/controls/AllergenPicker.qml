import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme
import Venquil.Controls

// One filter chip per allergen of the catalogue. Keeps no state: a toggle reports the new set through
// `changed`, and the owner passes it back in as `selected`.
Flow {
    id: picker
    objectName: "allergen-picker"
    property var selected: []
    signal changed(var codes)

    spacing: 6

    Repeater {
        model: AllergenViews.pickerChips(picker.selected)
        delegate: Button {
            id: chip
            required property var modelData
            objectName: modelData.objectName
            enabled: picker.enabled
            checkable: true
            checked: modelData.selected
            implicitHeight: 36
            leftPadding: 10
            rightPadding: 12
            onToggled: picker.changed(AllergenViews.toggled(picker.selected, modelData.code, checked))

            contentItem: Row {
                spacing: 6
                AllergenIcon {
                    code: chip.modelData.code
                    size: 20
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    text: chip.modelData.label
                    font.pixelSize: Theme.fontSizeBody
                    color: chip.modelData.selected ? Theme.onPrimaryContainer : Theme.onSurface
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            background: Rectangle {
                radius: 8
                color: chip.modelData.selected ? Theme.primaryContainer : "transparent"
                border.width: chip.modelData.selected ? 2 : 1
                border.color: chip.modelData.selected ? Theme.primary : Theme.outline
                opacity: chip.enabled ? 1.0 : 0.6
            }
        }
    }
}
