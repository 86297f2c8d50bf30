import QtQuick
import QtQuick.Controls.Basic
import Venquil.Theme

// A multi-line outlined text field of the options panels, between `minLines` and `maxLines` lines high.
// It shows `text` and reports each edit with `textEdited(value)`.
Item {
    id: root
    property string text: ""
    property string placeholderText: ""
    property int minLines: 2
    property int maxLines: 4
    signal textEdited(string value)
    readonly property real lineHeight: metrics.height

    implicitHeight: Math.max(minLines, Math.min(maxLines, area.lineCount)) * lineHeight + 24

    FontMetrics {
        id: metrics
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSizeBody
    }
    ScrollView {
        anchors.fill: parent
        TextArea {
            id: area
            objectName: root.objectName !== "" ? root.objectName + "-input" : ""
            text: root.text
            placeholderText: root.placeholderText
            wrapMode: TextEdit.Wrap
            enabled: root.enabled
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontSizeBody
            color: Theme.onSurface
            placeholderTextColor: Theme.mutedText
            onTextChanged: if (text !== root.text) root.textEdited(text)
            background: Rectangle {
                radius: 4
                color: "transparent"
                border.width: area.activeFocus ? 2 : 1
                border.color: area.activeFocus ? Theme.primary : Theme.outline
                opacity: root.enabled ? 1 : 0.5
            }
        }
    }
}
