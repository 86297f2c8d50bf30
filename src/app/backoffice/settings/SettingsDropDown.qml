import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A labelled drop-down of a settings panel over options [{value, label}]; shows `selected` and reports a
// choice with `chosen(value)`.
Column {
    id: root
    property string label: ""
    property string help: ""
    property var options: []
    property var selected
    property alias box: combo
    signal chosen(var value)

    width: parent ? parent.width : 0
    spacing: 4

    Label {
        text: root.label
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeDetail
        font.weight: Font.DemiBold
        color: Theme.onSurface
    }
    ComboBox {
        id: combo
        objectName: root.objectName !== "" ? root.objectName + "-box" : ""
        width: root.width
        model: root.options
        textRole: "label"
        valueRole: "value"
        currentIndex: {
            for (let i = 0; i < root.options.length; ++i)
                if (root.options[i].value === root.selected)
                    return i
            return 0
        }
        font.family: Theme.fontFamily
        onActivated: index => root.chosen(root.options[index].value)
    }
    Label {
        width: root.width
        visible: root.help !== ""
        text: root.help
        wrapMode: Text.Wrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeCaption
        color: Theme.mutedText
    }
}
