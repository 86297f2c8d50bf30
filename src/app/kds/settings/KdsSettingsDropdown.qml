import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme

// A labelled drop-down over entries {value, label, selected}; choosing reports the entry's value.
ColumnLayout {
    id: drop
    property string label: ""
    property var entries: []
    property int selectedIndex: -1
    readonly property alias box: combo
    signal chosen(string value)

    spacing: 4

    Label {
        visible: drop.label !== ""
        text: drop.label
        color: Theme.mutedText
        font.pixelSize: Theme.fontSizeCaption
    }
    ComboBox {
        id: combo
        objectName: drop.objectName + "-box"
        Layout.fillWidth: true
        implicitHeight: 48
        model: drop.entries
        textRole: "label"
        valueRole: "value"
        currentIndex: drop.selectedIndex
        font.pixelSize: 16
        onActivated: index => drop.chosen(drop.entries[index].value)
    }
}
