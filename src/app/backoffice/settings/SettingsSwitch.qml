import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A settings switch row: label, optional subtitle and the switch. It shows `checked` as given and reports a
// tap with `toggled(on)`; the caller decides the new value, so a refused change keeps the old position.
Item {
    id: root
    property string text: ""
    property string subtitle: ""
    property color subtitleColor: Theme.mutedText
    property bool checked: false
    property string tooltip: ""
    signal toggled(bool on)

    width: parent ? parent.width : 0
    implicitHeight: Math.max(44, texts.implicitHeight + 12)
    opacity: enabled ? 1 : 0.5

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: knob.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Label {
            width: parent.width
            text: root.text
            visible: root.text !== ""
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurface
        }
        Label {
            objectName: root.objectName !== "" ? root.objectName + "-subtitle" : ""
            width: parent.width
            visible: root.subtitle !== ""
            text: root.subtitle
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeDetail
            color: root.subtitleColor
        }
    }
    Switch {
        id: knob
        objectName: root.objectName !== "" ? root.objectName + "-knob" : ""
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checkable: false
        checked: root.checked
        focusPolicy: Qt.NoFocus
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.enabled
        hoverEnabled: root.tooltip !== ""
        onClicked: root.toggled(!root.checked)
        ToolTip.visible: root.tooltip !== "" && containsMouse
        ToolTip.text: root.tooltip
    }
}
