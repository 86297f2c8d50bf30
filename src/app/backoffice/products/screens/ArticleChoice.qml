import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme

// A labelled choice list over [{value, label}]; reports the picked value through picked().
ColumnLayout {
    id: root
    property string label: ""
    property var choices: []
    property int currentIndex: -1
    property alias box: box
    signal picked(string value)

    spacing: 4
    Label {
        Layout.fillWidth: true
        visible: root.label !== ""
        text: root.label
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeCaption
        color: Theme.mutedText
    }
    ComboBox {
        id: box
        objectName: root.objectName !== "" ? root.objectName + "-box" : ""
        Layout.fillWidth: true
        model: root.choices
        textRole: "label"
        valueRole: "value"
        currentIndex: root.currentIndex
        enabled: root.enabled
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
        onActivated: index => root.picked(root.choices[index].value)
    }
}
