import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A row of choice chips (or a two-part choice): one chip per entry {value, label, selected}; a tap
// reports the entry's value. Each chip is "<objectName>-<value>" ("<objectName>-none" for the empty value).
Flow {
    id: row
    property var choices: []
    // Optional icon per value.
    property var icons: ({})
    signal chosen(string value)

    spacing: 8

    Repeater {
        model: row.choices
        delegate: Rectangle {
            id: chip
            required property var modelData
            objectName: row.objectName + "-" + (modelData.value === "" ? "none" : modelData.value)
            readonly property bool selected: modelData.selected
            implicitWidth: chipLabel.implicitWidth + 32
            implicitHeight: 44
            width: implicitWidth
            height: implicitHeight
            radius: 10
            color: selected ? Theme.secondaryContainer : "transparent"
            border.width: 1
            border.color: selected ? Theme.secondaryContainer : Theme.outline

            Label {
                id: chipLabel
                anchors.centerIn: parent
                text: (chip.selected ? "\u2713 " : "") + (row.icons[chip.modelData.value] !== undefined
                                                          ? row.icons[chip.modelData.value] + "  " : "")
                      + chip.modelData.label
                color: chip.selected ? Theme.onSecondaryContainer : Theme.onSurface
                font.pixelSize: 15
                font.weight: chip.selected ? Font.DemiBold : Font.Normal
            }
            MouseArea {
                anchors.fill: parent
                onClicked: row.chosen(chip.modelData.value)
            }
        }
    }
}
