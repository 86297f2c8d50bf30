import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Venquil.Theme

// A switch row with a title and an optional subtitle; reports every toggle through toggledTo().
Item {
    id: root
    property string title: ""
    property string subtitle: ""
    property bool checked: false
    signal toggledTo(bool on)

    implicitWidth: 300
    implicitHeight: Math.max(48, texts.implicitHeight + 12)

    ColumnLayout {
        id: texts
        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Label {
            Layout.fillWidth: true
            text: root.title
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            visible: root.subtitle !== ""
            text: root.subtitle
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeCaption
            color: Theme.mutedText
        }
    }
    Switch {
        id: toggle
        objectName: root.objectName !== "" ? root.objectName + "-toggle" : ""
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: root.checked
        enabled: root.enabled
        onToggled: root.toggledTo(checked)
    }
}
